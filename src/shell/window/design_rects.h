#pragma once
// The main window's design: where each control stands and how large it is, with the
// window's inner area at its design size, kDesignClientSize (1233 × 750). MainWindowUi
// builds the controls at these places; WindowStretch grows or moves the frame, the page
// stack, the lists, the status line beside them and the input column's lower part from
// these places when the window is larger or smaller than that. Every other control keeps
// its place. Each rectangle is in the control's parent: the frame in the window, the page
// stack and the page buttons in the frame, the rest on its page or in its group box.

#include <QRect>
#include <array>

#include "shell/widgets/window_placement.h"

namespace tarnelo::design {

// Where the window is first put, before startUp gives it the design size and its place
// on the screen.
inline constexpr QRect kWindowFirstPlace{50, 50, 1233, 790};

// In the window: the frame around everything. It reaches below the window's bottom edge,
// so its lower border is never in sight.
inline constexpr QRect kFrame{5, 24, 1227, 800};
// In the frame: the page stack (its tab bar hidden) and the three page buttons above it.
inline constexpr QRect kPages{3, 53, 1215, 676};
inline constexpr QRect kSettingsPageButton{440, 7, 72, 72};
inline constexpr QRect kTutorialPageButton{568, 7, 72, 72};
inline constexpr QRect kQueryPageButton{802, 9, 72, 72};

// Page "查询窗口". The input column at the left: the waybill box (it takes the window's
// extra height), then the search, the query button, the progress picture and the
// countdown below it.
inline constexpr QRect kWaybillLabel{11, 20, 72, 26};
inline constexpr QRect kWaybillBox{16, 50, 200, 481};
inline constexpr QRect kSearchBox{16, 539, 136, 32};
inline constexpr QRect kSearchFrame{153, 531, 64, 45};
inline constexpr QRect kSearchButton{2, 7, 60, 35};  // in kSearchFrame
inline constexpr QRect kQueryFrame{14, 569, 203, 40};
inline constexpr QRect kQueryButton{1, 7, 200, 30};  // in kQueryFrame
inline constexpr QRect kProgressPicture{15, 609, 200, 21};
inline constexpr QRect kCountdownPrefix{-8, 630, 96, 24};  // right-aligned "还有："
inline constexpr QRect kCountdownSeconds{88, 630, 56, 24};
inline constexpr QRect kCountdownSuffix{142, 629, 72, 24};

// The quick filters on one line at the top right, and the seven radios in their group,
// left to right in QuickFilter's order: packed closer than the first five were designed,
// so that seven share the line.
inline constexpr QRect kQuickFilterGroup{230, 26, 976, 32};
inline constexpr std::array<QRect, 7> kQuickFilters = {{
    {136, 11, 84, 18},
    {226, 11, 104, 18},
    {336, 11, 92, 18},
    {434, 11, 104, 18},
    {544, 11, 196, 18},
    {746, 11, 112, 18},
    {864, 11, 110, 18},
}};
// Below them the batch summary bar, then the lists (the lists take the window's extra width
// and height).
inline constexpr QRect kSummaryBar{231, 60, 974, 12};
inline constexpr QRect kLists{230, 74, 983, 535};
// Where the filtered list is made, hidden; the window's stretch puts it on kLists.
inline constexpr QRect kFilteredList{1168, 80, 983, 551};
// Under the lists: the status line, the export progress bar over it while an export writes
// rows, and the new-version notice beside it, where it never covers a result row.
inline constexpr QRect kStatusLine{236, 616, 698, 27};
inline constexpr QRect kExportProgress{231, 614, 976, 31};
inline constexpr QRect kVersionNotice{944, 616, 260, 27};

// Page "其他设置": the settings group, with the numbered groups "1" to "8" one below the
// other and "9" under them, "10" and "11" beside the first two.
inline constexpr QRect kSettingsGroup{13, 29, 856, 600};
inline constexpr std::array<QRect, 8> kSettingsBoxes = {{
    {11, 38, 240, 55},
    {11, 94, 240, 55},
    {11, 150, 240, 55},
    {11, 207, 240, 55},
    {11, 264, 240, 55},
    {11, 322, 240, 55},
    {11, 380, 240, 55},
    {11, 437, 240, 55},
}};
inline constexpr QRect kSkipGroup{11, 494, 420, 55};
inline constexpr QRect kJobsGroup{260, 38, 240, 55};
inline constexpr QRect kStaleGroup{260, 94, 240, 55};
// Inside a numbered group: a caption and its box, a check box alone, a colour picker and its
// caption, or a button.
inline constexpr QRect kSettingLabel{10, 20, 124, 26};
inline constexpr QRect kSettingBox{138, 19, 90, 28};
inline constexpr QRect kSettingCheckBox{10, 20, 220, 26};
inline constexpr QRect kColourPicker{10, 21, 48, 24};
inline constexpr QRect kColourLabel{66, 20, 160, 26};
inline constexpr QRect kSettingButton{10, 17, 220, 32};
// Inside "9": the check box, the minutes and their caption on one line.
inline constexpr QRect kSkipBox{10, 20, 190, 26};
inline constexpr QRect kSkipMinutesBox{200, 19, 70, 28};
inline constexpr QRect kSkipMinutesLabel{276, 20, 140, 26};
// The version labels right of the settings group: captions and the versions beside them.
inline constexpr QRect kCurrentVersionCaption{900, 67, 80, 24};
inline constexpr QRect kCurrentVersion{984, 64, 99, 29};
inline constexpr QRect kNewestVersionCaption{900, 100, 64, 24};
inline constexpr QRect kNewestVersion{984, 100, 96, 24};

// Page "使用教程": the button that opens the video, in its frame, and the address beside it.
inline constexpr QRect kTutorialGroup{16, 35, 1184, 592};
inline constexpr QRect kTutorialButtonFrame{15, 17, 130, 70};
inline constexpr QRect kTutorialButton{1, 7, 128, 60};  // in kTutorialButtonFrame
inline constexpr QRect kTutorialAddress{152, 23, 992, 64};

}  // namespace tarnelo::design
