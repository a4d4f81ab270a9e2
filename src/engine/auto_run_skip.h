#pragma once
// Which numbers an automatic run leaves out. A timer run need not ask the service again
// about a parcel already signed for, nor about one it answered for a few minutes ago;
// those rows are carried over from the previous results as they were. A run the user
// starts by hand never goes through this rule.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/queried_row.h"

namespace tarnelo {

inline constexpr int kDefaultSkipMinutes = 10;
inline constexpr int kMaxSkipMinutes = 1440;

struct AutoRunSkipSetting {
    bool enabled = true;
    int recentMinutes = kDefaultSkipMinutes;  // 0..1440; 0 skips signed parcels only
};

// The minutes clamped into 0..1440.
int clampSkipMinutes(int minutes);

struct AutoRunPlan {
    // One entry per number, in input order: nullopt when the number is to be queried,
    // otherwise the row carried over (carriedOver set, 序号 renumbered to its new place,
    // no reminders: it raised them when it was queried).
    std::vector<std::optional<QueriedRow>> carried;
    std::size_t skippedCount = 0;

    // The positions (0-based) of the numbers the run asks the service about.
    std::vector<std::size_t> positionsToQuery() const;
};

// Plans an automatic run over `numbers` against the previous results. A number is
// skipped when its latest previous row (the last one with that number) is signed
// (备注 "已签收"), or was answered less than recentMinutes before `now`. A row that
// holds a network error is never carried over, and neither is one whose answer time
// lies after `now` (the clock was set back). With the setting off every number is queried.
AutoRunPlan planAutoRun(const std::vector<std::string>& numbers,
                        const std::vector<QueriedRow>& previous, WallClock::time_point now,
                        const AutoRunSkipSetting& setting);

// "，N个单号未重新查询（已签收或刚查过）" for the status line, or "" when nothing was skipped.
std::string skippedStatusText(std::size_t skippedCount);

}  // namespace tarnelo
