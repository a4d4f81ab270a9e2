// A failed request keeps the parcel's last good answer: the row shows that answer, grey and
// marked with the failure and the answer's age; a parcel never answered keeps the plain
// network-error row.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/row_builder.h"
#include "results/last_good_answer.h"
#include "results/results_store.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

// Both instants are fixed, so the age text can be computed exactly; the failure comes two hours
// after the answer.
const WallClock::time_point kAnswered = WallClock::time_point(1'765'433'100s);
const WallClock::time_point kFailed = kAnswered + 2h;

// The good answer fills all seven cells and carries picked-up colours on the state and remark
// columns. It also has a carrier code, history and one reminder, so the test can check each of
// these for being kept or dropped.
ResultRow answeredRow(const std::string& number) {
    ResultRow row;
    row.cells = {"3",      number,  "2026-12-10 08:00:00", "圆通速递", "【杭州市】已揽收",
                 "已揽收", "未签收"};
    row.colours = {std::nullopt, std::nullopt,    std::nullopt,   std::nullopt,
                   std::nullopt, kColourPickedUp, kColourPickedUp};
    row.carrierCode = "yuantong";
    row.history = {"2026-12-10 08:00:00 【杭州市】已揽收"};
    row.reminders = {"raised when it came"};
    return row;
}

ResultRow notFoundRow(const std::string& number) {
    ResultRow row;
    row.cells = {"1", number, "", "", kFailureRecord, kFailureState, kFailureRemark};
    return row;
}

// The expected age text is built the same way the kept row's text should be, through toLocalTime,
// so the check holds in any time zone.
std::string localTimeText(WallClock::time_point when) {
    const std::tm local = toLocalTime(when);
    char text[32];
    std::snprintf(text, sizeof text, "%d月%d日 %02d:%02d", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

TEST(LastGoodAnswers, FailedRowShowsTheLastGoodAnswerMarkedOld) {
    const std::vector<QueriedRow> previous = {{answeredRow("A"), kAnswered, false}};
    const LastGoodAnswers answers(previous);
    const ResultRow row = answers.keep(buildNetworkErrorRow(1, "A", "", "HTTP 500"));

    const ResultRow good = answeredRow("A");
    // The place comes from the new failed row: its sequence is 1, while the answer's sequence cell
    // was 3.
    EXPECT_EQ(row.cells[kColumnSeq], "1");
    EXPECT_EQ(row.cells[kColumnNumber], "A");
    for (const int column : {kColumnTime, kColumnCarrier, kColumnState, kColumnRemark}) {
        EXPECT_EQ(row.cells[column], good.cells[column]) << column;
    }
    // The record cell joins the error text, the answer's local time and the old record, in that
    // order.
    EXPECT_EQ(row.cells[kColumnRecord],
              "网络错误：HTTP 500（上次结果：" + localTimeText(kAnswered) + "）【杭州市】已揽收");
    for (const auto& colour : row.colours) {
        EXPECT_EQ(colour, kColourOld);
    }
    EXPECT_EQ(row.history, good.history);
    EXPECT_EQ(row.carrierCode, "yuantong");
    EXPECT_TRUE(row.reminders.empty()) << "the answer raised its reminders when it came";
    EXPECT_EQ(row.networkError, "HTTP 500");
    // lastGood keeps the answer together with the time it came, so a later failure can still find
    // the original answer.
    ASSERT_NE(row.lastGood, nullptr);
    EXPECT_EQ(row.lastGood->answeredAt, kAnswered);
    EXPECT_EQ(row.lastGood->row.cells, good.cells);

    // An export writes what is known: the answer's cells under this row's place.
    std::array<std::string, kColumnCount> known = good.cells;
    // knownCells gives the answer's cells but keeps this row's sequence number.
    known[kColumnSeq] = "1";
    EXPECT_EQ(knownCells(row), known);
}

// A second failure in a row keeps the same answer and its own age, not the first failure.
TEST(LastGoodAnswers, RepeatedFailuresKeepTheFirstAnswer) {
    const std::vector<QueriedRow> first = {{answeredRow("A"), kAnswered, false}};
    const ResultRow once =
        LastGoodAnswers(first).keep(buildNetworkErrorRow(1, "A", "", "连接超时"));
    // The earlier row is now the kept failure, stamped with the failure time. The expected age
    // still equals kAnswered, so the answer comes from lastGood and not from the time of the
    // earlier query.
    const std::vector<QueriedRow> second = {{once, kFailed, false}};
    const ResultRow twice =
        LastGoodAnswers(second).keep(buildNetworkErrorRow(1, "A", "", "连接失败"));
    ASSERT_NE(twice.lastGood, nullptr);
    EXPECT_EQ(twice.lastGood->answeredAt, kAnswered);
    EXPECT_EQ(twice.cells[kColumnRecord],
              "网络错误：连接失败（上次结果：" + localTimeText(kAnswered) + "）【杭州市】已揽收");
}

// Nothing to keep: the row comes back as it is.
TEST(LastGoodAnswers, RowsWithoutAnEarlierAnswerStayAsTheyAre) {
    // The earlier results are three kinds: a network failure, a not-found row and a real answer.
    // Only a real answer is worth keeping.
    const std::vector<QueriedRow> previous = {
        {buildNetworkErrorRow(1, "FAILED", "", "连接超时"), kAnswered, false},
        {notFoundRow("NOTFOUND"), kAnswered, false},
        {answeredRow("GOOD"), kAnswered, false},
    };
    const LastGoodAnswers answers(previous);
    struct Case {
        const char* name;
        ResultRow row;
    };
    // Only a network-error row for a parcel with an earlier real answer would change. The last two
    // cases show that a new answer or a new not-found row for GOOD is never replaced.
    const std::vector<Case> cases = {
        {"failed before too", buildNetworkErrorRow(1, "FAILED", "", "HTTP 500")},
        {"not found before", buildNetworkErrorRow(1, "NOTFOUND", "", "HTTP 500")},
        {"never asked", buildNetworkErrorRow(1, "NEW", "", "HTTP 500")},
        {"answered now", answeredRow("GOOD")},
        {"not found now", notFoundRow("GOOD")},
    };
    for (const Case& c : cases) {
        const ResultRow kept = answers.keep(c.row);
        EXPECT_EQ(kept.cells, c.row.cells) << c.name;
        EXPECT_EQ(kept.colours, c.row.colours) << c.name;
        EXPECT_EQ(kept.lastGood, nullptr) << c.name;
        // Without a kept answer, knownCells returns the row's own cells unchanged.
        EXPECT_EQ(knownCells(kept), c.row.cells) << c.name;
    }
}

}  // namespace
}  // namespace tarnelo
