#include "results/batch_counts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnelo {
namespace {

ResultRow row(const std::string& state, const std::string& remark,
              const std::string& networkError = "") {
    ResultRow r;
    r.cells[kColumnState] = state;
    r.cells[kColumnRemark] = remark;
    r.networkError = networkError;
    return r;
}

// Each row falls in one group: the remark decides 已签收, "派" in the state 派件中, the two
// pick-up words 已揽收, a failure 查询失败, anything else 运输中; a network-error row
// counts only as such, whatever answer it still shows. 疑似滞留 comes on top.
TEST(BatchCountsTest, EachRowFallsInOneGroup) {
    BatchCounts counts;
    counts.add(row("已签收", "已签收"), false);
    counts.add(row("派件中", "未签收"), false);
    counts.add(row("派送中", "未签收"), false);
    counts.add(row("运输中", "未签收"), true);
    counts.add(row("疑难件", "未签收"), false);
    counts.add(row("", ""), false);
    counts.add(row("已揽收", "未签收"), true);
    counts.add(row("已收件", "未签收"), false);
    counts.add(row("查询失败", "异常"), false);
    counts.add(row("派件中", "未签收", "连接超时"), false);
    EXPECT_EQ(counts.signedFor, 1);
    EXPECT_EQ(counts.delivering, 2);
    EXPECT_EQ(counts.inTransit, 3);
    EXPECT_EQ(counts.pickedUp, 2);
    EXPECT_EQ(counts.stale, 2);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.networkErrors, 1);
    EXPECT_EQ(batchCountsText(counts),
              "，1个已签收，2个派件中，3个运输中，2个已揽收，2个疑似滞留，1个查询失败");
}

TEST(BatchCountsTest, EmptyGroupsAreLeftOut) {
    EXPECT_EQ(batchCountsText({}), "");
    BatchCounts counts;
    counts.add(row("查询失败", "异常"), false);
    counts.add(row("查询失败", "异常", "无法连接"), false);
    EXPECT_EQ(batchCountsText(counts), "，1个查询失败");
}

}  // namespace
}  // namespace tarnelo
