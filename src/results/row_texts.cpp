#include "results/row_texts.h"

#include <cstdint>

#include "net/text.h"
#include "results/filter_rule.h"

namespace tarnelo {
namespace {

// UTF-16 code units of UTF-8 text. A byte that starts no valid sequence counts as one
// unit, as the U+FFFD it would be decoded to.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t valid = validUtf8Length(text.substr(pos, 4));
        const auto lead = static_cast<std::uint8_t>(text[pos]);
        std::size_t step = 1;
        if (lead >= 0xF0 && valid == 4) {
            step = 4;
            units += 2;
        } else {
            if (lead >= 0xE0 && valid >= 3) {
                step = 3;
            } else if (lead >= 0xC0 && valid >= 2) {
                step = 2;
            }
            units += 1;
        }
        pos += step;
    }
    return units;
}

}  // namespace

std::string waybillNumberClipboardText(const ResultRow& row) {
    return row.cells[kColumnNumber];
}

std::string wholeRowClipboardText(const ResultRow& row) {
    std::string text = row.cells[0];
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

std::string rowCountText(std::size_t count) {
    return finishedSummary(static_cast<int>(count), 0);
}

TextSelection waybillBoxSelection(std::string_view boxText, std::string_view word) {
    const std::size_t found = findWholeCharacters(boxText, word);
    if (boxText.empty() || found == std::string_view::npos) {
        return TextSelection{utf16Length(boxText), 0};
    }
    return TextSelection{utf16Length(boxText.substr(0, found)), utf16Length(word)};
}

std::string searchBoxTextOnFocusIn(std::string_view content) {
    return content == kSearchBoxPlaceholder ? std::string() : std::string(content);
}

std::string searchBoxTextOnFocusOut(std::string_view content) {
    return content.empty() ? std::string(kSearchBoxPlaceholder) : std::string(content);
}

}  // namespace tarnelo
