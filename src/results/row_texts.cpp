/*
 * Pure text helpers for the results view: clipboard texts built from a row's cells, end-of-run
 * status lines, the UTF-16 selection of a word in the waybill box, and the search box's
 * placeholder swap on focus changes.
 */
#include "results/row_texts.h"

#include "net/text.h"
#include "results/filter_rule.h"

namespace tarnelo {
std::string waybillNumberClipboardText(const ResultRow& row) {
    return row.cells[kColumnNumber];
}

std::string wholeRowClipboardText(const ResultRow& row) {
    std::string text = row.cells[0];
    // Each cell after the first is preceded by one separator, so seven cells give six separators.
    for (std::size_t column = 1; column < row.cells.size(); ++column) {
        text += kWholeRowSeparator;
        text += row.cells[column];
    }
    return text;
}

std::string finishedSummary(int numberCount, int networkErrors) {
    std::string text = "所有单号查询完毕--共查询：" + std::to_string(numberCount) + "个快递单号";
    if (networkErrors > 0) {
        text += "（其中" + std::to_string(networkErrors) + "个网络错误）";
    }
    return text;
}

std::string stoppedSummary(int finished, int numberCount) {
    return "已停止：完成 " + std::to_string(finished) + " / " + std::to_string(numberCount) +
           " 个快递单号";
}

TextSelection waybillBoxSelection(std::string_view boxText, std::string_view word) {
    const std::size_t found = findWholeCharacters(boxText, word);
    if (boxText.empty() || found == std::string_view::npos) {
        // Covers an empty box as well as a missing word: the caret goes after the last character,
        // counted in UTF-16 units, with nothing selected.
        return TextSelection{utf16Length(boxText), 0};
    }
    // The byte offset of the match is converted to UTF-16 units, so "67890" in "12345 67890" gives
    // start 6 and length 5.
    return TextSelection{utf16Length(boxText.substr(0, found)), utf16Length(word)};
}

std::string searchBoxTextOnFocusIn(std::string_view content) {
    return content == kSearchBoxPlaceholder ? std::string() : std::string(content);
}

std::string searchBoxTextOnFocusOut(std::string_view content) {
    return content.empty() ? std::string(kSearchBoxPlaceholder) : std::string(content);
}

}  // namespace tarnelo
