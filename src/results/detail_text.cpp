/*
 * Turns a result row into its history tip text: nothing when the carrier cell is empty, otherwise
 * the number and carrier followed by every history line.
 */
#include "results/detail_text.h"

namespace tarnelo {

std::optional<std::string> historyTipText(const ResultRow& row) {
    const std::string& carrier = row.cells[kColumnCarrier];
    if (carrier.empty()) {
        return std::nullopt;
    }
    std::string text = "单号：" + row.cells[kColumnNumber] + "      快递公司：" + carrier + "\n\n";
    for (const std::string& line : row.history) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace tarnelo
