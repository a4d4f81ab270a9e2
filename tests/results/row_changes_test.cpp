// Which rows show a new last event since the previous run, and the digest of them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/row_state.h"
#include "results/last_good_answer.h"
#include "results/row_changes.h"

namespace tarnelo {
namespace {

// A row with events; the last one is `time record`.
ResultRow eventRow(const std::string& number, const std::string& time, const std::string& record,
                   const std::string& state = "运输中", const std::string& remark = "未签收") {
    // The time and record cells and the last history entry name the same event, so the row is
    // consistent with an answer that has events.
    ResultRow row;
    row.cells[kColumnNumber] = number;
    row.cells[kColumnTime] = time;
    row.cells[kColumnRecord] = record;
    row.cells[kColumnState] = state;
    row.cells[kColumnRemark] = remark;
    row.history = {"2026-12-09 08:00:00 已揽收", time + " " + record};
    return row;
}

// A not-found answer has the failure texts, no event time and no history.
ResultRow notFoundRow(const std::string& number) {
    ResultRow row;
    row.cells[kColumnNumber] = number;
    row.cells[kColumnRecord] = kFailureRecord;
    row.cells[kColumnState] = kFailureState;
    row.cells[kColumnRemark] = kFailureRemark;
    return row;
}

// It differs from not found only by the record text and a set network error.
ResultRow networkErrorRow(const std::string& number) {
    ResultRow row = notFoundRow(number);
    row.cells[kColumnRecord] = "网络错误：连接超时";
    row.networkError = "连接超时";
    return row;
}

// A failed row standing in for `answer`.
ResultRow failedKeeping(const ResultRow& answer) {
    // The answer's time is left at its default, since these comparisons use only its cells.
    auto good = std::make_shared<LastGoodAnswer>(LastGoodAnswer{answer, {}});
    return rowKeepingAnswer("1", answer.cells[kColumnNumber], "HTTP 500", std::move(good));
}

TEST(RowChanges, NewWhenTheLastEventDiffers) {
    struct Case {
        const char* name;
        ResultRow before;
        ResultRow now;
        bool changed;
    };
    // A change counts only when the last event's time or record differs; a change of state alone
    // does not. Going from not found to an event counts, while going to not found, to a network
    // error, or back from a network error does not. A failure that kept an answer compares as that
    // answer.
    const std::vector<Case> cases = {
        {"same event", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         eventRow("A", "2026-12-10 09:00:00", "到达杭州"), false},
        {"later event", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         eventRow("A", "2026-12-11 14:05:00", "派件员正在派件"), true},
        {"same time, new record", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         eventRow("A", "2026-12-10 09:00:00", "离开杭州"), true},
        {"same record, new time", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         eventRow("A", "2026-12-10 21:00:00", "到达杭州"), true},
        {"only the state test changed", eventRow("A", "2026-12-10 09:00:00", "到达杭州", "运输中"),
         eventRow("A", "2026-12-10 09:00:00", "到达杭州", "派件中"), false},
        {"first scan after not found", notFoundRow("A"),
         eventRow("A", "2026-12-10 09:00:00", "已揽收"), true},
        {"still not found", notFoundRow("A"), notFoundRow("A"), false},
        {"events lost: now not found", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         notFoundRow("A"), false},
        {"now a network error", eventRow("A", "2026-12-10 09:00:00", "到达杭州"),
         networkErrorRow("A"), false},
        {"back after a network error", networkErrorRow("A"),
         eventRow("A", "2026-12-10 09:00:00", "到达杭州"), false},
        // A failure that kept the answer before it is compared through that answer.
        {"moved on after a failure", failedKeeping(eventRow("A", "2026-12-10 08:00:00", "已揽收")),
         eventRow("A", "2026-12-11 14:05:00", "派件员正在派件", "派件中"), true},
        {"the same after a failure", failedKeeping(eventRow("A", "2026-12-10 08:00:00", "已揽收")),
         eventRow("A", "2026-12-10 08:00:00", "已揽收"), false},
        {"failed again", failedKeeping(eventRow("A", "2026-12-10 08:00:00", "已揽收")),
         failedKeeping(eventRow("A", "2026-12-10 08:00:00", "已揽收")), false},
    };
    for (const Case& c : cases) {
        // markChangedRows gives one flag per current row.
        EXPECT_EQ(markChangedRows({c.before}, {c.now}), std::vector<bool>{c.changed}) << c.name;
    }
}

// Numbers are matched by number, not by place; a number new to the list is not "new".
TEST(RowChanges, MatchesRowsByNumber) {
    const std::vector<ResultRow> before = {eventRow("A", "t1", "r1"), eventRow("B", "t1", "r1"),
                                           eventRow("C", "t1", "r1")};
    const std::vector<ResultRow> now = {eventRow("C", "t2", "r2"), eventRow("NEW", "t1", "r1"),
                                        eventRow("A", "t1", "r1")};
    // C has a new event, NEW has nothing earlier to compare with, and A is unchanged, so the flags
    // follow the current order: true, false, false. With no earlier rows, every flag is false.
    EXPECT_EQ(markChangedRows(before, now), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(markChangedRows(std::vector<ResultRow>{}, now),
              (std::vector<bool>{false, false, false}));

    // The rows of a results file compare the same way.
    std::vector<QueriedRow> saved(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        saved[i].row = before[i];
    }
    // Rows from a results file (QueriedRow) give the same flags as plain rows.
    EXPECT_EQ(markChangedRows(saved, now), (std::vector<bool>{true, false, false}));
}

// With a number listed twice before, its last row is the one compared with.
TEST(RowChanges, LastPreviousRowOfANumberCounts) {
    const std::vector<ResultRow> before = {eventRow("A", "t1", "r1"), eventRow("A", "t2", "r2")};
    // The second A row (t2, r2) is the one compared with: matching it gives false, and matching
    // only the first A row gives true.
    EXPECT_EQ(markChangedRows(before, {eventRow("A", "t2", "r2")}), std::vector<bool>{false});
    EXPECT_EQ(markChangedRows(before, {eventRow("A", "t1", "r1")}), std::vector<bool>{true});
}

TEST(RowChanges, DigestCountsChangedRowsByWhatTheyShow) {
    // Rows 1 to 5 have different states, and row 6 has an empty state. Case 1 shows that a row
    // whose state is 派送中 is counted together with 派件中.
    const std::vector<ResultRow> rows = {
        eventRow("1", "t", "r", "已签收", "已签收"), eventRow("2", "t", "r", "派件中"),
        eventRow("3", "t", "r", "运输中"),           eventRow("4", "t", "r", "派送中"),
        eventRow("5", "t", "r", "已揽收"),           eventRow("6", "t", "r", "", "未签收"),
    };
    struct Case {
        std::vector<bool> changed;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {{true, true, false, true, false, false}, "3个快递有新进展：2个派件中，1个已签收"},
        {{false, false, true, false, true, true}, "3个快递有新进展：1个运输中，1个已揽收，1个其他"},
        {{true, false, false, false, false, false}, "1个快递有新进展：1个已签收"},
        {{false, false, false, false, false, false}, ""},
        {{}, ""},
    };
    // Flags beyond the rows, or none at all, give an empty digest; the digest is empty exactly
    // when countChanged finds no changed rows.
    for (const Case& c : cases) {
        EXPECT_EQ(changeDigestText(rows, c.changed), c.digest);
        EXPECT_EQ(countChanged(c.changed) == 0, std::string(c.digest).empty());
    }
}

}  // namespace
}  // namespace tarnelo
