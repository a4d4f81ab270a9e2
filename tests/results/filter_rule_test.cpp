// Which rows each quick filter and the custom filter let through.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "engine/result_row.h"
#include "results/filter_rule.h"

namespace tarnelo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ResultRow makeRow(std::string seq, std::string record, std::string state, std::string remark) {
    ResultRow row;
    row.cells[kColumnSeq] = std::move(seq);
    row.cells[kColumnNumber] = "YT100" + row.cells[kColumnSeq];
    row.cells[kColumnTime] = "2024-05-01 08:30:00";
    row.cells[kColumnCarrier] = "圆通速递";
    row.cells[kColumnRecord] = std::move(record);
    row.cells[kColumnState] = std::move(state);
    row.cells[kColumnRemark] = std::move(remark);
    return row;
}

ResultRow failureRow(std::string seq) {
    ResultRow row = makeRow(std::move(seq), kFailureRecord, kFailureState, kFailureRemark);
    row.cells[kColumnTime].clear();
    row.cells[kColumnCarrier].clear();
    return row;
}

// One full list covering every state word; the sequence numbers are the row positions + 1.
std::vector<ResultRow> fullList() {
    return {
        makeRow("1", "【北京市】已签收，签收人：本人签收", "已签收", "已签收"),
        makeRow("2", "【北京市】快递员正在为您派件", "派件中", "未签收"),
        makeRow("3", "【北京市】签收失败，收件人称已签收过其他包裹", "签收失败", "未签收"),
        makeRow("4", "【上海市】快件已到达上海转运中心", "派送中", "未签收"),
        failureRow("5"),
        makeRow("6", "【广州市】快件已从广州发往北京，派件员待分配", "运输中", "未签收"),
        makeRow("7", "【深圳市】您的快件已由前台代签收", "已签收", "已签收"),
        makeRow("8", "【杭州市】快件在杭州滞留", "留仓", "未签收"),
        makeRow("9", "", "", ""),
    };
}

std::vector<std::string> seqsOf(const std::vector<ResultRow>& rows) {
    std::vector<std::string> seqs;
    for (const ResultRow& row : rows) {
        seqs.push_back(row.cells[kColumnSeq]);
    }
    return seqs;
}

struct QuickFilterCase {
    QuickFilterButton button;
    std::vector<std::string> passingSeqs;
};

std::string quickFilterCaseName(const ::testing::TestParamInfo<QuickFilterCase>& param) {
    constexpr std::array<const char*, kQuickFilterButtonCount> kNames = {
        "ShowAll", "SignedRecord", "SignRecord", "Delivering", "NotSigned"};
    return kNames[static_cast<std::size_t>(param.param.button)];
}

void PrintTo(const QuickFilterCase& c, std::ostream* out) {
    *out << quickFilterCaseName({c, 0});
}

class QuickFilterTest : public ::testing::TestWithParam<QuickFilterCase> {};

// Each quick filter passes exactly the rows whose tested cell contains its word, in
// list order; the failure row and the empty row pass none of them.
TEST_P(QuickFilterTest, PassesRowsContainingTheWordInItsColumn) {
    const QuickFilterCase& c = GetParam();
    const auto rule = quickFilterRule(c.button);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(seqsOf(filteredListRows(fullList(), *rule)), c.passingSeqs);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFilterButton, QuickFilterTest,
    ::testing::Values(
        // "已签收" in the remark, as the blue rows show: a delegate signature "代签收"
        // counts, a record merely mentioning 已签收 under another remark does not.
        QuickFilterCase{QuickFilterButton::SignedRecord, {"1", "7"}},
        // "签收" anywhere in the last record, failed deliveries included.
        QuickFilterCase{QuickFilterButton::SignRecord, {"1", "3", "7"}},
        // "派" in the state column: "派件中" and "派送中" pass, a record mentioning 派件
        // under another state does not.
        QuickFilterCase{QuickFilterButton::Delivering, {"2", "4"}},
        // "未签收" in the remark: neither "已签收" nor the failure remark "异常".
        QuickFilterCase{QuickFilterButton::NotSigned, {"2", "3", "4", "6", "8"}}),
    quickFilterCaseName);

TEST(QuickFilterRule, ShowAllHasNoRuleAndTheOthersTestTheirColumn) {
    EXPECT_EQ(quickFilterRule(QuickFilterButton::ShowAll), std::nullopt);
    EXPECT_EQ(quickFilterRule(QuickFilterButton::SignedRecord),
              (FilterRule{kColumnRemark, "已签收"}));
    EXPECT_EQ(quickFilterRule(QuickFilterButton::SignRecord), (FilterRule{kColumnRecord, "签收"}));
    EXPECT_EQ(quickFilterRule(QuickFilterButton::Delivering), (FilterRule{kColumnState, "派"}));
    EXPECT_EQ(quickFilterRule(QuickFilterButton::NotSigned), (FilterRule{kColumnRemark, "未签收"}));
}

struct MatchCase {
    const char* cell;
    const char* word;
    bool matches;
};

// The match rule: contiguous, on whole characters, case-sensitive; an empty cell never
// matches, an empty word matches any other cell.
TEST(CellContainsWord, FollowsTheMatchRule) {
    const MatchCase cases[] = {
        {"已签收", "签收", true},
        {"签收失败", "签收", true},
        {"未签收", "已签收", false},
        {"签 收", "签收", false},
        {"派送中", "派件", false},
        {"SF1234", "sf", false},
        {"SF1234", "SF", true},
        {"", "", false},
        {"", "签收", false},
        {"异常", "", true},
        {" ", "", true},
        // "收" is E6 94 B6: a match neither starts nor ends inside a character.
        {"收", "\x94\xB6", false},
        {"收", "\xE6\x94", false},
        {"签收收", "收", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(cellContainsWord(c.cell, c.word), c.matches)
            << "cell \"" << c.cell << "\", word \"" << c.word << "\"";
    }
}

// The custom filter looks in the last record; an empty word shows every row whose last
// record is not empty.
TEST(CustomFilterRule, LooksInTheLastRecord) {
    EXPECT_THAT(passingRowIndexes(fullList(), customFilterRule("已到达")), ElementsAre(3));
    EXPECT_THAT(passingRowIndexes(fullList(), customFilterRule("")),
                ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    EXPECT_THAT(passingRowIndexes(fullList(), customFilterRule("已发出")), IsEmpty());
    EXPECT_EQ(kCustomFilterWords[1], kCustomFilterStartWord);
}

// The custom filter finds a parcel by its label too; the quick filters never look there
// (a customer called 签收 is no signed parcel).
TEST(CustomFilterRule, LooksInTheLabelToo) {
    std::vector<ResultRow> rows = {makeRow("1", "运输中", "运输中", "未签收"),
                                   makeRow("2", "运输中", "运输中", "未签收")};
    rows[1].label = "张三 签收处 13800000000";
    EXPECT_THAT(passingRowIndexes(rows, customFilterRule("张三")), ElementsAre(1));
    EXPECT_THAT(passingRowIndexes(rows, customFilterRule("1380")), ElementsAre(1));
    EXPECT_THAT(passingRowIndexes(rows, customFilterRule("李四")), IsEmpty());
    EXPECT_THAT(passingRowIndexes(rows, *quickFilterRule(QuickFilterButton::SignRecord)),
                IsEmpty());
}

// The remarks 已签收, 未签收, 未签收, 异常: the unsigned filter keeps the two middle rows
// with the sequence numbers they carry in the full list.
TEST(FilteredListRows, KeepsSequenceNumbersOfTheFullList) {
    const std::vector<ResultRow> rows = {
        makeRow("1", "已签收", "已签收", "已签收"),
        makeRow("2", "派件", "派件中", "未签收"),
        makeRow("3", "到达", "运输中", "未签收"),
        failureRow("4"),
    };
    const auto filtered = filteredListRows(rows, *quickFilterRule(QuickFilterButton::NotSigned));
    EXPECT_THAT(seqsOf(filtered), ElementsAre("2", "3"));
}

// Copies keep their own history (the tip of a filtered row shows that row's events) but
// drop the cell colours, which only the full list draws.
TEST(FilteredListRows, CopiesKeepHistoryAndDropColours) {
    std::vector<ResultRow> rows = {makeRow("7", "【北京市】已签收", "已签收", "已签收")};
    rows[0].colours[kColumnState] = kColourSigned;
    rows[0].history = {"2024-05-01 08:00:00 已揽收", "2024-05-02 09:00:00 已签收"};
    const auto filtered = filteredListRows(rows, *quickFilterRule(QuickFilterButton::SignedRecord));
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].cells, rows[0].cells);
    EXPECT_EQ(filtered[0].history, rows[0].history);
    for (const auto& colour : filtered[0].colours) {
        EXPECT_EQ(colour, std::nullopt);
    }
}

// Nothing passes from an empty list, and a rule on a column the row lacks passes nothing.
TEST(FilteredListRows, EmptyListAndOutOfRangeColumnPassNothing) {
    EXPECT_THAT(filteredListRows({}, customFilterRule("")), IsEmpty());
    EXPECT_THAT(passingRowIndexes(fullList(), FilterRule{static_cast<Column>(kColumnCount), ""}),
                IsEmpty());
    EXPECT_THAT(passingRowIndexes(fullList(), FilterRule{static_cast<Column>(-1), ""}), IsEmpty());
}

}  // namespace
}  // namespace tarnelo
