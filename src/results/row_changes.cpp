/*
 * Finds which current rows show a new last event compared with the previous rows, and summarises
 * them as one digest line. Both markChangedRows overloads map each number to its last previous row
 * and hand the map to markAgainst. markAgainst compares each current row that has events with that
 * previous row, or with the earlier answer the previous row kept, using time and record together.
 * changeDigestText counts the flagged rows in groups taken from what they show now.
 */
#include "results/row_changes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/row_state.h"
#include "net/text.h"
#include "results/last_good_answer.h"

namespace tarnelo {

namespace {

bool hasEvent(const ResultRow& row) {
    return row.networkError.empty() && !row.history.empty();
}

bool sameLastEvent(const ResultRow& a, const ResultRow& b) {
    return a.cells[kColumnTime] == b.cells[kColumnTime] &&
           a.cells[kColumnRecord] == b.cells[kColumnRecord];
}

std::string digestGroup(const ResultRow& row) {
    // A signed remark wins over the state, so a signed row whose state contains 派 counts as
    // signed.
    if (row.cells[kColumnRemark] == kRemarkSigned) {
        return std::string(kRemarkSigned);
    }
    const std::string& state = row.cells[kColumnState];
    if (containsText(state, "派")) {
        return "派件中";
    }
    return state.empty() ? "其他" : state;
}

// `latest` maps each previous number to its last previous row.
std::vector<bool> markAgainst(const std::unordered_map<std::string_view, const ResultRow*>& latest,
                              const std::vector<ResultRow>& current) {
    std::vector<bool> changed(current.size(), false);
    for (std::size_t i = 0; i < current.size(); ++i) {
        const ResultRow& row = current[i];
        const auto found = latest.find(row.cells[kColumnNumber]);
        // A number not seen before, or a row with no event now, keeps its false flag.
        if (found == latest.end() || !hasEvent(row)) {
            continue;
        }
        // A failed row is compared through the answer it kept.
        const ResultRow& previousRow = *found->second;
        const ResultRow* before = goodAnswerOf(previousRow);
        if (before == nullptr) {
            // A "not found" row that now has events is new; a failure kept nothing.
            changed[i] = previousRow.networkError.empty();
            continue;
        }
        changed[i] = !sameLastEvent(*before, row);
    }
    return changed;
}

}  // namespace

std::vector<bool> markChangedRows(const std::vector<ResultRow>& previous,
                                  const std::vector<ResultRow>& current) {
    std::unordered_map<std::string_view, const ResultRow*> latest;
    // Later rows overwrite earlier ones, so each number maps to its last row. The string_view keys
    // point into previous, which outlives the map.
    for (const ResultRow& row : previous) {
        latest[row.cells[kColumnNumber]] = &row;
    }
    return markAgainst(latest, current);
}

std::vector<bool> markChangedRows(const std::vector<QueriedRow>& previous,
                                  const std::vector<ResultRow>& current) {
    std::unordered_map<std::string_view, const ResultRow*> latest;
    for (const QueriedRow& queried : previous) {
        latest[queried.row.cells[kColumnNumber]] = &queried.row;
    }
    return markAgainst(latest, current);
}

std::size_t countChanged(const std::vector<bool>& changed) {
    return static_cast<std::size_t>(std::count(changed.begin(), changed.end(), true));
}

std::string changeDigestText(const std::vector<ResultRow>& current,
                             const std::vector<bool>& changed) {
    std::vector<std::pair<std::string, std::size_t>> groups;  // first-appearance order
    std::size_t total = 0;
    // Stops at the shorter of the two vectors, so a missing flag counts as unchanged.
    for (std::size_t i = 0; i < current.size() && i < changed.size(); ++i) {
        if (!changed[i]) {
            continue;
        }
        ++total;
        std::string group = digestGroup(current[i]);
        const auto found = std::find_if(groups.begin(), groups.end(),
                                        [&](const auto& g) { return g.first == group; });
        if (found == groups.end()) {
            groups.emplace_back(std::move(group), 1);
        } else {
            ++found->second;
        }
    }
    if (total == 0) {
        return {};
    }
    // stable_sort keeps the first-appearance order among equal counts. For changed rows showing
    // 派件中, 已签收, 派件中, the groups are 派件中 2 and 已签收 1, giving "3个快递有新进展：2个派件中，1个已签收".
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text = std::to_string(total) + "个快递有新进展：";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            text += "，";
        }
        text += std::to_string(groups[g].second) + "个" + groups[g].first;
    }
    return text;
}

}  // namespace tarnelo
