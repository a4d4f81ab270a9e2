#pragma once
// Texts the results view hands out: the clipboard texts of one row, the row-count
// status text, and where a number sits in the waybill box for the search commands.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/result_row.h"

namespace tarnelo {

// Separator of the whole-row clipboard text: one em dash (U+2014).
inline constexpr std::string_view kWholeRowSeparator = "—";

// The waybill number of the row as it stands, without a line end.
std::string waybillNumberClipboardText(const ResultRow& row);

// The seven cells in column order joined by the em dash, without a line end. An empty
// row (nothing selected) gives the six separators alone.
std::string wholeRowClipboardText(const ResultRow& row);

// The end of a run that went through every number: "所有单号查询完毕--共查询：41个快递单号",
// followed by "（其中3个网络错误）" when some rows are network errors.
std::string finishedSummary(int numberCount, int networkErrors);

// The end of a stopped run: "已停止：完成 N / M 个快递单号".
std::string stoppedSummary(int finished, int numberCount);

// The status text when the carrier list could not be loaded.
inline constexpr std::string_view kCarrierListFailedText = "快递公司列表加载失败，快递公司名称暂缺";

// A selection in a text box, in UTF-16 code units as Qt's text cursors count them
// (a character beyond U+FFFF takes two). length 0 means a bare caret at `start`.
struct TextSelection {
    std::size_t start = 0;
    std::size_t length = 0;

    bool operator==(const TextSelection&) const = default;
};

// Where the waybill box selects when asked for `word`: the first occurrence from the
// start, found by whole characters with letter case respected. When the word does not
// occur, the caret goes to the end with nothing selected. An empty word occurs at the
// start of any content. `boxText` and `word` are UTF-8.
TextSelection waybillBoxSelection(std::string_view boxText, std::string_view word);

// The search box shows this text while it is empty and unfocused; a search started
// while it stands there searches for this very text.
inline constexpr std::string_view kSearchBoxPlaceholder = "比如：802859732778";

// The search box's content after it gains the focus: the placeholder gives way to an
// empty box, anything else stays.
std::string searchBoxTextOnFocusIn(std::string_view content);

// The search box's content after it loses the focus: an empty box shows the placeholder again.
std::string searchBoxTextOnFocusOut(std::string_view content);

}  // namespace tarnelo
