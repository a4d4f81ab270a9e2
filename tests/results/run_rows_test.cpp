// The rows of a run in list order: answers numbered by their place, carried rows put back
// around them, and what a finished or stopped run leaves for the next start.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/run_rows.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

const WallClock::time_point kEarlier = WallClock::time_point(1'765'000'000s);
const WallClock::time_point kNow = WallClock::time_point(1'765'461'900s);

ResultRow row(const std::string& number, const std::string& seq, const std::string& record) {
    ResultRow result;
    result.cells[kColumnSeq] = seq;
    result.cells[kColumnNumber] = number;
    result.cells[kColumnRecord] = record;
    result.reminders = {number + " 派件中"};
    return result;
}

QueriedRow earlier(const std::string& number, const std::string& seq) {
    return QueriedRow{row(number, seq, "earlier"), kEarlier, false};
}

std::vector<std::string> column(const std::vector<ResultRow>& rows, int column) {
    std::vector<std::string> cells;
    for (const ResultRow& one : rows) {
        cells.push_back(one.cells[static_cast<std::size_t>(column)]);
    }
    return cells;
}

// An automatic run over A B C D that left out B and D: each answer brings the carried rows
// before it, numbered answers keep their place in the whole list, and D comes at the end.
TEST(RunRowsTest, CarriedRowsStandInTheirPlaces) {
    RunRows run;
    run.start({"A", "B", "C", "D"},
              {std::nullopt, earlier("B", "2"), std::nullopt, earlier("D", "4")});
    std::vector<ResultRow> shown = run.answered(row("A", "1", "new"), kNow);
    for (ResultRow& added : run.answered(row("C", "2", "new"), kNow)) {
        shown.push_back(added);
    }
    for (ResultRow& added : run.rest()) {
        shown.push_back(added);
    }
    EXPECT_EQ(column(shown, kColumnNumber), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(column(shown, kColumnSeq), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(column(shown, kColumnRecord),
              (std::vector<std::string>{"new", "earlier", "new", "earlier"}));
    EXPECT_EQ(run.carriedFlags(), (std::vector<bool>{false, true, false, true}));

    const std::vector<QueriedRow> kept = run.kept(shown, false, {}, kNow);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].queriedAt, kNow);
    EXPECT_EQ(kept[1].queriedAt, kEarlier);
    EXPECT_TRUE(kept[1].carriedOver);
    EXPECT_FALSE(kept[2].carriedOver);
}

// A run that asks every number leaves the rows' own numbering alone.
TEST(RunRowsTest, EveryNumberAskedKeepsItsRows) {
    RunRows run;
    run.start({"A", "B"}, {});
    EXPECT_EQ(column(run.answered(row("A", "1", "new"), kNow), kColumnSeq),
              std::vector<std::string>{"1"});
    EXPECT_TRUE(run.rest().empty());
    EXPECT_EQ(run.carriedFlags(), (std::vector<bool>{false}));
}

// A stopped run keeps the earlier rows of the numbers it never reached, renumbered after
// its own rows, as carried rows without reminders; a number it reached, or one listed
// twice, is kept once; a number with no earlier row is not invented.
TEST(RunRowsTest, StoppedRunKeepsWhatItNeverReached) {
    RunRows run;
    run.start({"A", "B", "A", "C", "NEW"}, {});
    const std::vector<ResultRow> shown = run.answered(row("A", "1", "new"), kNow);
    const std::vector<QueriedRow> previous = {earlier("C", "1"), earlier("A", "2"),
                                              earlier("B", "3")};
    const std::vector<QueriedRow> kept = run.kept(shown, true, previous, kNow);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].row.cells[kColumnRecord], "new");
    EXPECT_FALSE(kept[0].carriedOver);
    EXPECT_EQ(kept[1].row.cells[kColumnNumber], "B");
    EXPECT_EQ(kept[1].row.cells[kColumnSeq], "2");
    EXPECT_EQ(kept[2].row.cells[kColumnNumber], "C");
    EXPECT_EQ(kept[2].row.cells[kColumnSeq], "3");
    for (std::size_t i = 1; i < kept.size(); ++i) {
        EXPECT_TRUE(kept[i].carriedOver);
        EXPECT_TRUE(kept[i].row.reminders.empty());
        EXPECT_EQ(kept[i].queriedAt, kEarlier);
    }
    EXPECT_EQ(run.kept(shown, false, previous, kNow).size(), 1u);
}

// A failed answer for a number answered before stands in for that answer; one for a number
// never answered stays the plain failure.
TEST(RunRowsTest, FailedAnswerKeepsTheNumbersLastGoodAnswer) {
    std::vector<QueriedRow> previous = {earlier("A", "1")};
    previous[0].row.history = {"2026-12-10 08:00:00 earlier"};
    RunRows run;
    run.start({"A", "B"}, {}, previous);
    ResultRow failedA = row("A", "1", "网络错误：HTTP 500");
    failedA.networkError = "HTTP 500";
    ResultRow failedB = row("B", "2", "网络错误：HTTP 500");
    failedB.networkError = "HTTP 500";
    const std::vector<ResultRow> a = run.answered(failedA, kNow);
    const std::vector<ResultRow> b = run.answered(failedB, kNow);
    ASSERT_NE(a.at(0).lastGood, nullptr);
    EXPECT_EQ(a[0].lastGood->answeredAt, kEarlier);
    EXPECT_TRUE(a[0].cells[kColumnRecord].ends_with("）earlier")) << a[0].cells[kColumnRecord];
    EXPECT_EQ(b.at(0).lastGood, nullptr);
    EXPECT_EQ(b[0].cells[kColumnRecord], "网络错误：HTTP 500");
}

// A run started again forgets the rows of the one before; earlier rows may also be looked
// up one at a time (as tarnelo-cli does from its state file) with the same outcome.
TEST(RunRowsTest, EachStartBeginsAfresh) {
    const std::vector<QueriedRow> previous = {earlier("A", "1"), earlier("B", "2")};
    const EarlierRowLookup lookup = [&previous](std::string_view number) {
        for (const QueriedRow& one : previous) {
            if (one.row.cells[kColumnNumber] == number) {
                return std::optional(one);
            }
        }
        return std::optional<QueriedRow>();
    };
    for (const bool byLookup : {false, true}) {
        RunRows run;
        run.start({"X"}, {});
        (void)run.answered(row("X", "1", "new"), kNow);
        if (byLookup) {
            run.start({"A", "B"}, {}, lookup);
        } else {
            run.start({"A", "B"}, {}, previous);
        }
        const std::vector<ResultRow> shown = run.answered(row("A", "1", "new"), kNow);
        EXPECT_EQ(run.carriedFlags(), (std::vector<bool>{false})) << byLookup;
        const std::vector<QueriedRow> kept = byLookup ? [&] {
            std::vector<QueriedRow> rows = run.kept(shown, false, {}, kNow);
            for (QueriedRow& rest : run.notReached(lookup, rows.size() + 1)) {
                rows.push_back(rest);
            }
            return rows;
        }()
                                                      : run.kept(shown, true, previous, kNow);
        ASSERT_EQ(kept.size(), 2u) << byLookup;
        EXPECT_EQ(kept[1].row.cells[kColumnNumber], "B");
        EXPECT_EQ(kept[1].row.cells[kColumnSeq], "2");
        EXPECT_TRUE(kept[1].carriedOver);
    }
}

// The rows of the results file come back with their times and carried marks.
TEST(RunRowsTest, KeptRowsShowAgain) {
    RunRows run;
    QueriedRow carried = earlier("B", "2");
    carried.carriedOver = true;
    const std::vector<ResultRow> shown = run.showKept({earlier("A", "1"), carried});
    EXPECT_EQ(column(shown, kColumnNumber), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(run.carriedFlags(), (std::vector<bool>{false, true}));
    const std::vector<QueriedRow> kept = run.kept(shown, false, {}, kNow);
    EXPECT_EQ(kept[1].queriedAt, kEarlier);
    EXPECT_TRUE(kept[1].carriedOver);
}

}  // namespace
}  // namespace tarnelo
