/*
 * Builds a run's rows in list order from incoming answers and slots the carried rows of skipped
 * numbers back in between them. Each row also gets its answer time and a carried flag. start() or
 * showKept() resets the state. answered() and rest() then advance position_ through numbers_ and
 * plan_. kept() and notReached() read that state to produce what the run leaves, including earlier
 * rows for numbers a stopped run never reached.
 */
#include "results/run_rows.h"

#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/result_row.h"

namespace tarnelo {

void RunRows::start(std::vector<std::string> numbers,
                    std::vector<std::optional<QueriedRow>> carried,
                    const std::vector<QueriedRow>& previous) {
    numbers_ = std::move(numbers);
    plan_ = std::move(carried);
    lastGood_ = LastGoodAnswers(previous);
    position_ = 0;
    answeredAt_.clear();
    carried_.clear();
}

void RunRows::start(std::vector<std::string> numbers,
                    std::vector<std::optional<QueriedRow>> carried, EarlierRowLookup previous) {
    // Delegates with an empty vector of earlier rows, then replaces lastGood_ with the
    // lookup-based one.
    start(std::move(numbers), std::move(carried));
    lastGood_ = LastGoodAnswers(std::move(previous));
}

std::vector<ResultRow> RunRows::showKept(const std::vector<QueriedRow>& kept) {
    // Clears numbers, plan and position, so the rows shown here stand outside any run.
    start({}, {});
    std::vector<ResultRow> rows;
    rows.reserve(kept.size());
    for (const QueriedRow& row : kept) {
        rows.push_back(row.row);
        answeredAt_.push_back(row.queriedAt);
        carried_.push_back(row.carriedOver);
    }
    return rows;
}

void RunRows::takeCarried(std::vector<ResultRow>& into) {
    // Emits the consecutive carried entries at position_ and stops at the first number that is
    // asked, or at the plan's end.
    while (position_ < plan_.size() && plan_[position_].has_value()) {
        const QueriedRow& carried = *plan_[position_];
        into.push_back(carried.row);
        answeredAt_.push_back(carried.queriedAt);
        carried_.push_back(true);
        ++position_;
    }
}

std::vector<ResultRow> RunRows::answered(ResultRow row, WallClock::time_point at) {
    std::vector<ResultRow> rows;
    takeCarried(rows);
    row = lastGood_.keep(std::move(row));
    // Example: if plan entries 0 and 1 are carried and 2 is asked, the first answer emits both
    // carried rows, position_ becomes 2, and the answer is numbered 3.
    if (!plan_.empty()) {
        // Numbered by its place in the whole list, not among the numbers asked.
        row.cells[kColumnSeq] = std::to_string(position_ + 1);
    }
    rows.push_back(std::move(row));
    answeredAt_.push_back(at);
    carried_.push_back(false);
    ++position_;
    return rows;
}

std::vector<ResultRow> RunRows::rest() {
    std::vector<ResultRow> rows;
    takeCarried(rows);
    return rows;
}

std::vector<QueriedRow> RunRows::kept(const std::vector<ResultRow>& shown, bool stopped,
                                      const std::vector<QueriedRow>& previous,
                                      WallClock::time_point now) const {
    std::vector<QueriedRow> kept;
    kept.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Rows beyond the recorded times take `now` and count as not carried.
        kept.push_back({shown[i], i < answeredAt_.size() ? answeredAt_[i] : now,
                        i < carried_.size() && carried_[i]});
    }
    if (stopped) {
        // Sequence numbers continue after the shown rows: with 4 rows shown, the first added row
        // is numbered 5.
        std::vector<QueriedRow> rest = notReached(previous, kept.size() + 1);
        std::move(rest.begin(), rest.end(), std::back_inserter(kept));
    }
    return kept;
}

std::vector<QueriedRow> RunRows::notReached(const std::vector<QueriedRow>& previous,
                                            std::size_t firstSeq) const {
    std::unordered_map<std::string_view, const QueriedRow*> earlier;
    for (const QueriedRow& row : previous) {
        // A number repeated in `previous` keeps its last row; the keys view strings inside
        // `previous`, which outlives this call.
        earlier[row.row.cells[kColumnNumber]] = &row;
    }
    return notReached(
        [&earlier](std::string_view number) -> std::optional<QueriedRow> {
            const auto found = earlier.find(number);
            return found == earlier.end() ? std::nullopt : std::optional(*found->second);
        },
        firstSeq);
}

std::vector<QueriedRow> RunRows::notReached(const EarlierRowLookup& previous,
                                            std::size_t firstSeq) const {
    // The list's rows so far are those of its first numbers, carried ones included.
    std::unordered_set<std::string_view> present;
    // Numbers already passed, whether carried or answered, count as present.
    for (std::size_t i = 0; i < position_ && i < numbers_.size(); ++i) {
        present.insert(numbers_[i]);
    }
    std::vector<QueriedRow> rows;
    for (std::size_t i = position_; i < numbers_.size(); ++i) {
        // Skips numbers already reached and second occurrences further down the list.
        if (!present.insert(numbers_[i]).second) {
            continue;
        }
        std::optional<QueriedRow> carried = previous(numbers_[i]);
        if (!carried) {
            continue;
        }
        // Added rows are numbered consecutively among themselves, lose their reminders and are
        // marked carried.
        carried->row.cells[kColumnSeq] = std::to_string(firstSeq + rows.size());
        carried->row.reminders.clear();
        carried->carriedOver = true;
        rows.push_back(std::move(*carried));
    }
    return rows;
}

}  // namespace tarnelo
