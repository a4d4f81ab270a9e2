#pragma once
// A result row together with when the service answered for it: what the results file
// keeps between runs and what an automatic run consults to decide what it may skip.

#include <chrono>

#include "engine/result_row.h"

namespace tarnelo {

using WallClock = std::chrono::system_clock;

struct QueriedRow {
    ResultRow row;
    WallClock::time_point queriedAt{};  // when this row's answer arrived
    bool carriedOver = false;           // taken over from an earlier run, not re-queried
};

}  // namespace tarnelo
