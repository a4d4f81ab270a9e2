// A later run of a watch: signed parcels and recent answers keep their rows, the rest of
// the list is asked about with its lines as written.

#include "cli/watch_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tarnelo::cli {
namespace {

using std::chrono::minutes;

// Builds an earlier answer with only the number, remark, network error and query time set; every
// other cell stays empty.
QueriedRow answered(const std::string& number, const std::string& remark, WallClock::time_point at,
                    const std::string& networkError = "") {
    QueriedRow row;
    row.row.cells[kColumnNumber] = number;
    row.row.cells[kColumnRemark] = remark;
    row.row.networkError = networkError;
    row.queriedAt = at;
    return row;
}

TEST(WatchPlanTest, SkipsSignedAndRecentAnswersAndKeepsTheOtherLinesAsWritten) {
    const auto now = WallClock::now();
    // Number 1 was signed two days ago, 2 is unsigned from 5 minutes ago, 3 is unsigned from 30
    // minutes ago, and 4 is from 1 minute ago but ended in a network error.
    const std::map<std::string, QueriedRow> previous = {
        {"SF1000000001", answered("SF1000000001", "已签收", now - minutes(2 * 24 * 60))},
        {"SF1000000002", answered("SF1000000002", "未签收", now - minutes(5))},
        {"SF1000000003", answered("SF1000000003", "未签收", now - minutes(30))},
        {"SF1000000004", answered("SF1000000004", "异常", now - minutes(1), "连接超时")},
    };
    // Returns a copy of the earlier row, or nullopt for a number never seen before, such as number
    // 5.
    const EarlierRowLookup lookup = [&](std::string_view number) -> std::optional<QueriedRow> {
        const auto found = previous.find(std::string(number));
        return found == previous.end() ? std::nullopt : std::optional(found->second);
    };
    // Lines end in CRLF, one is blank, 2 carries a "王五," label before it, 3 a tab and label after
    // it, and number 1 comes again at the end; the six carried entries show the blank line yields
    // no line.
    const std::string list =
        "SF1000000001\r\n王五,SF1000000002\r\nSF1000000003\t李四\r\n\r\nSF1000000004\r\n"
        "SF1000000005\r\nSF1000000001\r\n";
    const std::vector<WaybillLine> lines = splitWaybillLines(list);

    struct Case {
        int minAge;
        std::string toQuery;
        std::vector<bool> carried;
    };
    // With min age 10, numbers 1 and its repeat are carried as signed and 2 as answered under 10
    // minutes ago; 3 is old enough, 4 failed and 5 is new, so those three are asked about. With
    // min age 0 number 2 is asked about too. The query text keeps each line's label but ends lines
    // in LF.
    const std::vector<Case> cases = {
        {10,
         "SF1000000003\t李四\nSF1000000004\nSF1000000005\n",
         {true, true, false, false, false, true}},
        {0,
         "王五,SF1000000002\nSF1000000003\t李四\nSF1000000004\nSF1000000005\n",
         {true, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        const WatchRunPlan plan = planWatchRun(list, lines, lookup, now, c.minAge);
        EXPECT_EQ(plan.toQuery, c.toQuery) << "min age " << c.minAge;
        std::vector<bool> carried;
        for (const auto& row : plan.carried) {
            carried.push_back(row.has_value());
        }
        EXPECT_EQ(carried, c.carried) << "min age " << c.minAge;
        // skipped must equal the number of carried rows.
        EXPECT_EQ(plan.skipped,
                  static_cast<std::size_t>(std::count(carried.begin(), carried.end(), true)));
    }
    // A carried row shows the label its line has now, at its place in the list.
    const WatchRunPlan plan = planWatchRun(list, lines, lookup, now, 10);
    // Entry 1 is the second line, number 2, carried at min age 10.
    ASSERT_TRUE(plan.carried[1]);
    // The label comes from the line as it is written in this list.
    EXPECT_EQ(plan.carried[1]->row.label, "王五");
    // The sequence cell is set from its position in the list, the second line giving "2".
    EXPECT_EQ(plan.carried[1]->row.cells[kColumnSeq], "2");
    EXPECT_EQ(plan.carried[1]->queriedAt, now - minutes(5)) << "it keeps its answer time";
}

}  // namespace
}  // namespace tarnelo::cli
