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

SavedResults stateAfterRun(const std::vector<QueriedRow>& rows,
                           const std::vector<std::string>& numbers,
                           const std::vector<QueriedRow>& previous, WallClock::time_point now) {
    SavedResults saved;
    saved.savedAt = now;
    saved.rows = rows;
    std::unordered_map<std::string_view, const QueriedRow*> latest;
    for (const QueriedRow& queried : previous) {
        latest[queried.row.cells[kColumnNumber]] = &queried;
    }
    for (std::size_t index = rows.size(); index < numbers.size(); ++index) {
        const auto found = latest.find(numbers[index]);
        if (found == latest.end()) {
            continue;
        }
        QueriedRow carried = *found->second;
        carried.row.cells[kColumnSeq] = std::to_string(saved.rows.size() + 1);
        carried.carriedOver = true;
        saved.rows.push_back(std::move(carried));
    }
    return saved;
}

}  // namespace tarnelo::cli
