/*
 * Decides, per number, whether an automatic run may reuse the previous row. `planAutoRun` indexes
 * the earlier rows by number, tests each match with `mayCarryOver`, and stores a renumbered copy
 * for the numbers it keeps. `positionsToQuery` then reads the empty entries back out as the
 * positions to ask about.
 */
#include "engine/auto_run_skip.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/row_state.h"

namespace tarnelo {

int clampSkipMinutes(int minutes) {
    return std::clamp(minutes, 0, kMaxSkipMinutes);
}

std::vector<std::size_t> AutoRunPlan::positionsToQuery() const {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < carried.size(); ++i) {
        if (!carried[i]) {
            positions.push_back(i);
        }
    }
    return positions;
}

namespace {

// The order matters. A row with a network error is never kept, even when signed; a signed row is
// kept whatever its age; any other row is kept only while recent.
bool mayCarryOver(const QueriedRow& previous, WallClock::time_point now, int recentMinutes) {
    if (!previous.row.networkError.empty()) {
        return false;
    }
    if (previous.row.cells[kColumnRemark] == kRemarkSigned) {
        return true;
    }
    if (recentMinutes <= 0 || previous.queriedAt > now) {
        return false;
    }
    // The comparison is strict. With 10 minutes, a row answered 9 minutes ago is kept and one
    // answered exactly 10 minutes ago is queried.
    return now - previous.queriedAt < std::chrono::minutes(recentMinutes);
}

}  // namespace

AutoRunPlan planAutoRun(const std::vector<std::string>& numbers,
                        const std::vector<QueriedRow>& previous, WallClock::time_point now,
                        const AutoRunSkipSetting& setting) {
    AutoRunPlan plan;
    plan.carried.resize(numbers.size());
    if (!setting.enabled) {
        return plan;
    }
    std::unordered_map<std::string_view, const QueriedRow*> latest;
    for (const QueriedRow& row : previous) {
        // Later rows overwrite earlier ones, so the last row with a number wins. The pointers stay
        // valid only while `previous` lives, which covers this call.
        latest[row.row.cells[kColumnNumber]] = &row;
    }
    // Clamped here, so -5 acts as 0 (signed parcels only) and 5000 acts as 1440.
    const int recentMinutes = clampSkipMinutes(setting.recentMinutes);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto found = latest.find(numbers[i]);
        if (found == latest.end() || !mayCarryOver(*found->second, now, recentMinutes)) {
            continue;
        }
        QueriedRow row = *found->second;
        row.carriedOver = true;
        // Renumbered to its place in this run; the third number gets 序号 "3" whatever it had
        // before.
        row.row.cells[kColumnSeq] = std::to_string(i + 1);
        row.row.reminders.clear();
        plan.carried[i] = std::move(row);
        ++plan.skippedCount;
    }
    return plan;
}

std::string skippedStatusText(std::size_t skippedCount) {
    if (skippedCount == 0) {
        return {};
    }
    // Starts with a full-width comma so it can be appended directly to the status line.
    return "，" + std::to_string(skippedCount) + "个单号未重新查询（已签收或刚查过）";
}

}  // namespace tarnelo
