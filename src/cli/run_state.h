#pragma once
// tarnelo-cli's --state file: the previous run's rows to compare with, and this run's rows
// to keep for the next one.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/queried_row.h"
#include "results/last_good_answer.h"
#include "results/results_store.h"

namespace tarnelo::cli {

struct StateLoad {
    bool usable = true;   // false: the run must not go on (the file would be lost)
    std::string message;  // for standard error; "" when there is nothing to say
    // The previous rows, left in the file and read one at a time when needed (a long state
    // then costs little memory); empty when there was no usable file. Closed (and then
    // empty) before the file is replaced.
    std::shared_ptr<ResultsOnDisk> previous = std::make_shared<ResultsOnDisk>();

    EarlierRowLookup lookup() const;
};

// Reads the state file. A damaged or foreign file is moved aside with a note and the run
// goes on without previous results; a file that cannot be opened, or a damaged one that
// cannot be moved aside, stops the run before any request, since saving would replace it.
// `file` is the path as given (UTF-8).
StateLoad loadState(const std::string& file, WallClock::time_point now);

// Tells whether a row's last event is new against the previous results.
class ChangeMarker {
public:
    explicit ChangeMarker(EarlierRowLookup previous) : previous_(std::move(previous)) {}
    bool changed(const ResultRow& row) const;

private:
    EarlierRowLookup previous_;
};

}  // namespace tarnelo::cli
