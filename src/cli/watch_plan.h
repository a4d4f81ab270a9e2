#pragma once
// A later run of a watch asks the service only about what may have moved on: parcels
// already signed for and those answered less than a few minutes ago keep their rows, as in
// the window's timer runs.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/queried_row.h"
#include "engine/waybill_line.h"
#include "results/last_good_answer.h"

namespace tarnelo::cli {

struct WatchRunPlan {
    std::string toQuery;  // the lines to ask about, as written in the list
    // One entry per number of the list: the earlier row that stands in, or nullopt.
    std::vector<std::optional<QueriedRow>> carried;
    std::size_t skipped = 0;
};

// Plans a later run over `listText` (split into `lines`) against the previous rows, at
// `now`, skipping answers younger than `minAgeMinutes` (0: only signed parcels). A row
// carried over takes the label its line has now.
WatchRunPlan planWatchRun(std::string_view listText, const std::vector<WaybillLine>& lines,
                          const EarlierRowLookup& previous, WallClock::time_point now,
                          int minAgeMinutes);

}  // namespace tarnelo::cli
