// Clipboard texts of a row, the row-count status text, the selection the waybill-box
// search makes and the search box's placeholder.

#include <gtest/gtest.h>

#include <string>

#include "engine/result_row.h"
#include "results/row_texts.h"

namespace tarnelo {
namespace {

ResultRow successRow() {
    ResultRow row;
    row.cells = {"3",
                 " YT9876543210",
                 "2024-05-02 09:15:00",
                 "圆通速递",
                 "【北京市】已签收，签收人：本人签收",
                 "已签收",
                 "已签收"};
    return row;
}

// The number is copied exactly as the row holds it (as the user typed it); the whole row
// is the seven cells joined by em dashes, on one line since the carrier name is clean.
TEST(ClipboardTexts, CopyCellsAsTheyStand) {
    const ResultRow row = successRow();
    EXPECT_EQ(waybillNumberClipboardText(row), " YT9876543210");
    EXPECT_EQ(wholeRowClipboardText(row),
              "3— YT9876543210—2024-05-02 09:15:00—圆通速递—【北京市】已签收，签收人：本人签收"
              "—已签收—已签收");
}

// With nothing selected the window passes an empty row: an empty number and the six
// separators alone.
TEST(ClipboardTexts, EmptyRowGivesEmptyNumberAndSixSeparators) {
    EXPECT_EQ(waybillNumberClipboardText(ResultRow{}), "");
    EXPECT_EQ(wholeRowClipboardText(ResultRow{}), "——————");
    EXPECT_EQ(wholeRowClipboardText(ResultRow{}),
              "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94"
              "\xE2\x80\x94\xE2\x80\x94\xE2\x80\x94");
}

// The end sentence names network errors only when there are some; a stopped run says how far it
// got.
TEST(RunSummary, FinishedAndStoppedSentences) {
    EXPECT_EQ(finishedSummary(41, 0), "所有单号查询完毕--共查询：41个快递单号");
    EXPECT_EQ(finishedSummary(41, 3), "所有单号查询完毕--共查询：41个快递单号（其中3个网络错误）");
    EXPECT_EQ(stoppedSummary(7, 41), "已停止：完成 7 / 41 个快递单号");
    EXPECT_EQ(stoppedSummary(0, 0), "已停止：完成 0 / 0 个快递单号");
}

TEST(RowTexts, SummaryWithoutNetworkErrorsNamesTheCount) {
    EXPECT_EQ(finishedSummary(0, 0), "所有单号查询完毕--共查询：0个快递单号");
    EXPECT_EQ(finishedSummary(2, 0), "所有单号查询完毕--共查询：2个快递单号");
    EXPECT_EQ(finishedSummary(100000, 0), "所有单号查询完毕--共查询：100000个快递单号");
}

struct SelectionCase {
    const char* box;
    const char* word;
    TextSelection expected;  // UTF-16 units
};

// The first occurrence is selected from its first character for the word's length;
// absent words put the caret at the end; positions count UTF-16 units.
TEST(WaybillBoxSelection, SelectsFirstOccurrenceOrPutsCaretAtEnd) {
    const char* twoLines = "100305261799\n801036386992";
    const SelectionCase cases[] = {
        {twoLines, "801036386992", {13, 12}},
        {twoLines, "8010", {13, 4}},
        {twoLines, "100305261799", {0, 12}},
        {twoLines, "99", {10, 2}},  // the first of two occurrences
        {twoLines, "801036386993", {25, 0}},
        {twoLines, "比如：802859732778", {25, 0}},
        {twoLines, "", {0, 0}},
        {"", "", {0, 0}},
        {"", "8010", {0, 0}},
        {"YT123\r\nyt456", "yt4", {7, 3}},
        {"YT123\r\nyt456", "YT4", {12, 0}},
        // 备 and 注 take one unit each, 😀 takes two.
        {"备注😀\nSF123", "SF1", {5, 3}},
        {"备注😀\nSF123", "😀", {2, 2}},
        {"备注😀\nSF123", "sf1", {10, 0}},
    };
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(waybillBoxSelection(c.box, c.word), c.expected)
            << "box \"" << c.box << "\", word \"" << c.word << "\"";
    }
}

// Bytes that are not UTF-8 count one unit each, as the replacement characters they show as.
TEST(WaybillBoxSelection, StrayBytesCountOneUnitEach) {
    EXPECT_EQ(waybillBoxSelection("\xFF\xE6\x94SF1", "SF1"), (TextSelection{3, 3}));
    EXPECT_EQ(waybillBoxSelection("\xFF\xE6\x94SF1", "x"), (TextSelection{6, 0}));
}

// The placeholder gives way on focus only when it stands exactly; an empty box gets it back.
TEST(SearchBox, PlaceholderComesAndGoesWithTheFocus) {
    EXPECT_EQ(searchBoxTextOnFocusIn("比如：802859732778"), "");
    EXPECT_EQ(searchBoxTextOnFocusIn("比如：802859732778 "), "比如：802859732778 ");
    EXPECT_EQ(searchBoxTextOnFocusIn("8010"), "8010");
    EXPECT_EQ(searchBoxTextOnFocusIn(""), "");
    EXPECT_EQ(searchBoxTextOnFocusOut(""), "比如：802859732778");
    EXPECT_EQ(searchBoxTextOnFocusOut(" "), " ");
    EXPECT_EQ(searchBoxTextOnFocusOut("8010"), "8010");
}

}  // namespace
}  // namespace tarnelo
