/*
 * Reads the --state file into a `StateLoad` whose shared `ResultsOnDisk` answers lookups one
 * number at a time. It also tells whether a row differs from the earlier row with the same number.
 */
#include "cli/run_state.h"

#include "cli/console.h"
#include "results/row_changes.h"

namespace tarnelo::cli {

StateLoad loadState(const std::string& file, WallClock::time_point now) {
    StateLoad state;
    ResultsLoad load = state.previous->load(pathFromUtf8(file), now);
    // Ok and Missing leave the defaults: usable, with no message. MovedAside only adds a note;
    // Unreadable and Unusable also clear `usable`.
    switch (load.status) {
        case ResultsLoadStatus::Ok:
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

EarlierRowLookup StateLoad::lookup() const {
    // Captures the shared_ptr by value, so the lookup keeps the results open even after the
    // `StateLoad` is gone.
    return [previous = previous](std::string_view number) { return previous->latest(number); };
}

bool ChangeMarker::changed(const ResultRow& row) const {
    // Looks the number up by its number cell. With no earlier row there is nothing to compare, so
    // the row counts as unchanged.
    const std::optional<QueriedRow> before = previous_(row.cells[kColumnNumber]);
    if (!before) {
        return false;
    }
    // `markChangedRows` is called with one-element lists, and its first result is taken as this
    // row's answer.
    return markChangedRows(std::vector<QueriedRow>{*before}, std::vector<ResultRow>{row}).front();
}

}  // namespace tarnelo::cli
