/*
 * Tallies result rows into status groups and renders the nonzero ones as one line, each group
 * prefixed by a full-width comma.
 */
#include "results/batch_counts.h"

#include <string_view>
#include <utility>

#include "engine/row_state.h"

namespace tarnelo {

void BatchCounts::add(const ResultRow& row, bool isStale) {
    if (isStale) {
        ++stale;
    }
    // Stale is counted before this return, so a network-error row can still count as stale.
    if (!row.networkError.empty()) {
        ++networkErrors;
        return;
    }
    const std::string& state = row.cells[kColumnState];
    // The 备注 check comes first, so a signed row counts as signed whatever its state; "派" is found
    // as a byte substring anywhere in the state.
    if (row.cells[kColumnRemark] == kRemarkSigned) {
        ++signedFor;
    } else if (state == kFailureState) {
        ++failed;
    } else if (state.find("派") != std::string::npos) {
        ++delivering;
    } else if (state == "已揽收" || state == "已收件") {
        ++pickedUp;
    } else {
        ++inTransit;
    }
}

std::string batchCountsText(const BatchCounts& counts) {
    const std::pair<int, std::string_view> groups[] = {
        {counts.signedFor, "已签收"}, {counts.delivering, "派件中"}, {counts.inTransit, "运输中"},
        {counts.pickedUp, "已揽收"},  {counts.stale, "疑似滞留"},    {counts.failed, "查询失败"},
    };
    std::string text;
    for (const auto& [count, name] : groups) {
        if (count > 0) {
            text += "，" + std::to_string(count) + "个";
            text += name;
        }
    }
    return text;
}

}  // namespace tarnelo
