// Which numbers an automatic run leaves out, and what it carries over for them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/auto_run_skip.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;

// Every case passes this fixed instant as now, so each row's age is exact and no result depends on
// when the test runs.
const WallClock::time_point kNow = WallClock::time_point(1'765'461'900s);

// Builds a row from an earlier run, answered `age` before kNow; a negative age puts the answer
// after kNow. The sequence cell "9" and the reminder are set so that the carry-over test can see
// them replaced and cleared.
QueriedRow previousRow(const std::string& number, const std::string& remark,
                       WallClock::duration age, const std::string& networkError = "") {
    QueriedRow queried;
    queried.row.cells[kColumnSeq] = "9";
    queried.row.cells[kColumnNumber] = number;
    queried.row.cells[kColumnRemark] = remark;
    queried.row.reminders = {"reminder raised when it was queried"};
    queried.row.networkError = networkError;
    queried.queriedAt = kNow - age;
    return queried;
}

// The rule for one previous row, case by case: skipped or queried.
TEST(AutoRunSkip, SkipsSignedAndRecentRowsOnly) {
    struct Case {
        const char* name;
        QueriedRow previous;
        AutoRunSkipSetting setting;
        bool skipped;
    };
    // As the cases below show, the default setting skips a row that is not signed when it was
    // answered less than ten minutes ago; at exactly ten minutes the row is queried again.
    const AutoRunSkipSetting on{};
    // A setting is written as {switched on, minutes}. Minutes are held to 0..1440: with 99999, a
    // row answered 23 h (1380 min) ago still counts as recent; with 0 or -5, only signed rows are
    // skipped. In these cases a network error forces a new query even for a signed row, and an
    // answer time after now is never recent.
    const std::vector<Case> cases = {
        {"signed long ago", previousRow("A", "已签收", 48h), on, true},
        {"not signed, answered 9 min ago", previousRow("A", "未签收", 9min), on, true},
        {"not signed, answered exactly 10 min ago", previousRow("A", "未签收", 10min), on, false},
        {"not signed, answered an hour ago", previousRow("A", "未签收", 1h), on, false},
        {"not found a minute ago", previousRow("A", "异常", 1min), on, true},
        {"network error a minute ago", previousRow("A", "异常", 1min, "网络错误：连接超时"), on,
         false},
        {"signed but network error", previousRow("A", "已签收", 1min, "网络错误：连接超时"), on,
         false},
        {"answered in the future (clock set back)", previousRow("A", "未签收", -5min), on, false},
        {"minutes 0: recent still queried", previousRow("A", "未签收", 1s), {true, 0}, false},
        {"minutes 0: signed still skipped", previousRow("A", "已签收", 1s), {true, 0}, true},
        {"minutes over the cap count as 1440",
         previousRow("A", "未签收", 23h),
         {true, 99999},
         true},
        {"negative minutes count as 0", previousRow("A", "未签收", 1s), {true, -5}, false},
        {"switched off, signed", previousRow("A", "已签收", 48h), {false, 10}, false},
        {"switched off, recent", previousRow("A", "未签收", 1min), {false, 10}, false},
    };
    // Each case plans a run of the single number "A" against its one previous row.
    for (const Case& c : cases) {
        const AutoRunPlan plan = planAutoRun({"A"}, {c.previous}, kNow, c.setting);
        // carried holds one slot per number, and a slot is filled only when that number is
        // skipped.
        ASSERT_EQ(plan.carried.size(), 1u) << c.name;
        EXPECT_EQ(plan.carried[0].has_value(), c.skipped) << c.name;
        EXPECT_EQ(plan.skippedCount, c.skipped ? 1u : 0u) << c.name;
    }
}

// Carried rows take their new place, keep their answer time and raise no reminder again;
// numbers without a previous row are queried.
TEST(AutoRunSkip, CarriedRowsKeepTheirAnswerAndTakeTheirNewPlace) {
    const std::vector<QueriedRow> previous = {previousRow("OLD", "已签收", 1h),
                                              previousRow("SIGNED", "已签收", 2h)};
    // OLD is not in the new list, so it plays no part; NEW and NEW2 have no previous row and must
    // be queried.
    const AutoRunPlan plan = planAutoRun({"NEW", "SIGNED", "NEW2"}, previous, kNow, {});
    ASSERT_EQ(plan.carried.size(), 3u);
    // Positions are zero-based indexes into the new list: 0 is NEW and 2 is NEW2.
    EXPECT_EQ(plan.positionsToQuery(), (std::vector<std::size_t>{0, 2}));
    ASSERT_TRUE(plan.carried[1]);
    const QueriedRow& carried = *plan.carried[1];
    EXPECT_TRUE(carried.carriedOver);
    // The old sequence "9" becomes "2", the row's place in the new list.
    EXPECT_EQ(carried.row.cells[kColumnSeq], "2");
    EXPECT_EQ(carried.row.cells[kColumnNumber], "SIGNED");
    // The answer time stays at kNow - 2h and is not reset to now, so the row keeps ageing for
    // later runs.
    EXPECT_EQ(carried.queriedAt, kNow - 2h);
    EXPECT_TRUE(carried.row.reminders.empty());
    EXPECT_EQ(plan.skippedCount, 1u);
}

// A number listed twice before counts by its last row; listed twice now, both are carried.
TEST(AutoRunSkip, LatestPreviousRowOfANumberDecides) {
    const std::vector<QueriedRow> previous = {previousRow("A", "已签收", 1h),
                                              previousRow("A", "未签收", 1h)};
    // Signed first and not signed last: the last row decides, so A is queried.
    EXPECT_EQ(planAutoRun({"A"}, previous, kNow, {}).skippedCount, 0u);

    const std::vector<QueriedRow> signedLast = {previousRow("A", "未签收", 1h),
                                                previousRow("A", "已签收", 1h)};
    // Signed last, so A is skipped at both of its places and counted twice.
    const AutoRunPlan plan = planAutoRun({"A", "A"}, signedLast, kNow, {});
    EXPECT_EQ(plan.skippedCount, 2u);
    EXPECT_TRUE(plan.positionsToQuery().empty());
}

TEST(AutoRunSkip, StatusTextNamesTheSkippedCount) {
    // Nothing skipped gives empty text, so the result can be appended to a status line as it is.
    EXPECT_EQ(skippedStatusText(0), "");
    EXPECT_EQ(skippedStatusText(3), "，3个单号未重新查询（已签收或刚查过）");
}

}  // namespace
}  // namespace tarnelo
