#include "cli/run_state.h"

#include "cli/console.h"
#include "results/row_changes.h"

namespace tarnelo::cli {

StateLoad loadState(const std::string& file, WallClock::time_point now) {
    ResultsLoad load = loadResults(pathFromUtf8(file), now);
    StateLoad state;
    switch (load.status) {
        case ResultsLoadStatus::Ok:
            state.previous = std::move(load.results);
            break;
        case ResultsLoadStatus::Missing:
            break;
        case ResultsLoadStatus::MovedAside:
            state.message = "tarnelo-cli: " + resultsLoadNote(load) + " (" + load.reason + ")";
            break;
        case ResultsLoadStatus::Unreadable:
        case ResultsLoadStatus::Unusable:
            state.usable = false;
            state.message = "tarnelo-cli: cannot use state file " + file + ": " + load.reason;
            break;
    }
    return state;
}

ChangeMarker::ChangeMarker(const std::vector<QueriedRow>& previous) {
    for (const QueriedRow& queried : previous) {
        latest_[queried.row.cells[kColumnNumber]] = &queried.row;
    }
}

bool ChangeMarker::changed(const ResultRow& row) const {
    const auto found = latest_.find(row.cells[kColumnNumber]);
    if (found == latest_.end()) {
        return false;
    }
    return markChangedRows(std::vector<ResultRow>{*found->second}, std::vector<ResultRow>{row})
        .front();
}

}  // namespace tarnelo::cli
