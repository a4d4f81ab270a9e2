#pragma once
// The rows of one run in list order, as its answers come in. In an automatic run some
// numbers are not asked again: their earlier rows are put back in their places around the
// answers. At the end the run leaves every row with the time it was answered and whether
// it was carried over, which is what the next start shows and the next run compares with.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/queried_row.h"
#include "results/last_good_answer.h"

namespace tarnelo {

class RunRows {
public:
    // A run over `numbers` (the whole list, in order). `carried` has one entry per number,
    // set where the number is left out and its earlier row stands in; empty when every
    // number is asked. A network-error answer for a number `previous` holds an answer of
    // keeps that answer (see LastGoodAnswers); `previous` must outlive the run.
    void start(std::vector<std::string> numbers, std::vector<std::optional<QueriedRow>> carried,
               const std::vector<QueriedRow>& previous = {});
    // The same with the earlier rows looked up one at a time.
    void start(std::vector<std::string> numbers, std::vector<std::optional<QueriedRow>> carried,
               EarlierRowLookup previous);
    // The rows of the results file, shown before any run.
    std::vector<ResultRow> showKept(const std::vector<QueriedRow>& kept);

    // What one answer adds to the list: the carried rows before it, then the answer,
    // numbered by its place in the whole list when rows are carried (a failed answer
    // standing in for the number's last good one).
    std::vector<ResultRow> answered(ResultRow row, WallClock::time_point at);
    // The carried rows after the last answer, at the end of a run that was not stopped.
    std::vector<ResultRow> rest();

    // Per row of the list: whether it was carried over rather than answered.
    const std::vector<bool>& carriedFlags() const { return carried_; }

    // What the run leaves: the rows shown (`shown`, the list's rows in order) with when each
    // was answered and whether it was carried. A stopped run adds, as carried rows, the
    // earlier rows (from `previous`) of the numbers it never reached; a number it did
    // reach is not added again, even when the list names it twice (its earlier row, older
    // than this run's answer, would then be the one the next run compares with).
    std::vector<QueriedRow> kept(const std::vector<ResultRow>& shown, bool stopped,
                                 const std::vector<QueriedRow>& previous,
                                 WallClock::time_point now) const;

    // The part of kept() a stopped run adds: the earlier rows of the numbers it never
    // reached, as carried rows numbered from `firstSeq`.
    std::vector<QueriedRow> notReached(const std::vector<QueriedRow>& previous,
                                       std::size_t firstSeq) const;
    std::vector<QueriedRow> notReached(const EarlierRowLookup& previous,
                                       std::size_t firstSeq) const;

private:
    // Moves the carried rows at the current place into `into`.
    void takeCarried(std::vector<ResultRow>& into);

    std::vector<std::string> numbers_;
    std::vector<std::optional<QueriedRow>> plan_;
    LastGoodAnswers lastGood_;
    std::size_t position_ = 0;
    std::vector<WallClock::time_point> answeredAt_;
    std::vector<bool> carried_;
};

}  // namespace tarnelo
