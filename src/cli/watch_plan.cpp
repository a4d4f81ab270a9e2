/*
 * Plans a later watch run. It looks up each distinct number's earlier row once, lets `planAutoRun`
 * decide what to carry over, then rebuilds the text to query from the list as written, so labels
 * and formatting survive.
 */
#include "cli/watch_plan.h"

#include <unordered_set>

#include "engine/auto_run_skip.h"

namespace tarnelo::cli {

WatchRunPlan planWatchRun(std::string_view listText, const std::vector<WaybillLine>& lines,
                          const EarlierRowLookup& previous, WallClock::time_point now,
                          int minAgeMinutes) {
    std::vector<std::string> numbers;
    numbers.reserve(lines.size());
    std::vector<QueriedRow> earlier;  // each number's latest row, once
    // The views point into `lines`, which outlives the set. A repeated number is looked up once;
    // `planAutoRun` matches by number, so its later lines still find that row.
    std::unordered_set<std::string_view> seen;
    for (const WaybillLine& line : lines) {
        numbers.push_back(line.number);
        if (seen.insert(line.number).second) {
            if (std::optional<QueriedRow> row = previous(line.number)) {
                earlier.push_back(std::move(*row));
            }
        }
    }
    AutoRunPlan plan = planAutoRun(numbers, earlier, now, AutoRunSkipSetting{true, minAgeMinutes});
    for (std::size_t i = 0; i < plan.carried.size(); ++i) {
        if (plan.carried[i]) {
            // The carried row is a copy of the earlier one, label included. `carried` has one
            // entry per line, so index `i` takes line `i`'s present label.
            plan.carried[i]->row.label = lines[i].label;
        }
    }
    WatchRunPlan watch;
    // The numbers asked about keep their lines as written, labels and all.
    watch.toQuery = waybillLinesAt(listText, plan.positionsToQuery());
    watch.carried = std::move(plan.carried);
    watch.skipped = plan.skippedCount;
    return watch;
}

}  // namespace tarnelo::cli
