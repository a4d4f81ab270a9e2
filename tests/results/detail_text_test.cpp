// The history tip of a result row.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/result_row.h"
#include "results/detail_text.h"

namespace tarnelo {
namespace {

ResultRow rowWithHistory(std::vector<std::string> history) {
    ResultRow row;
    row.cells[kColumnSeq] = "7";
    row.cells[kColumnNumber] = "801036386992";
    row.cells[kColumnCarrier] = "中通快递";
    row.cells[kColumnRecord] = history.empty() ? "" : history.back();
    row.history = std::move(history);
    return row;
}

// Header line, one empty line, then the events in page order, each on its own line.
TEST(HistoryTipText, HeaderEmptyLineAndEveryEvent) {
    const ResultRow row = rowWithHistory({
        "2024-05-01 08:00:00 【杭州市】快件已揽收",
        "2024-05-01 20:10:00 【杭州市】快件已从杭州转运中心发往北京",
        "2024-05-02 09:15:00 【北京市】已签收，签收人：本人签收",
    });
    EXPECT_EQ(historyTipText(row),
              "单号：801036386992      快递公司：中通快递\n"
              "\n"
              "2024-05-01 08:00:00 【杭州市】快件已揽收\n"
              "2024-05-01 20:10:00 【杭州市】快件已从杭州转运中心发往北京\n"
              "2024-05-02 09:15:00 【北京市】已签收，签收人：本人签收\n");
}

TEST(HistoryTipText, EmptyHistoryShowsHeaderAndEmptyLine) {
    EXPECT_EQ(historyTipText(rowWithHistory({})), "单号：801036386992      快递公司：中通快递\n\n");
}

// Failure rows and rows whose carrier the list did not know have no carrier name: no tip.
TEST(HistoryTipText, EmptyCarrierColumnOpensNoTip) {
    ResultRow failure;
    failure.cells[kColumnNumber] = "123";
    failure.cells[kColumnRecord] = kFailureRecord;
    failure.cells[kColumnState] = kFailureState;
    failure.cells[kColumnRemark] = kFailureRemark;
    EXPECT_EQ(historyTipText(failure), std::nullopt);

    ResultRow unknownCarrier = rowWithHistory({"2024-05-01 08:00:00 已揽收"});
    unknownCarrier.cells[kColumnCarrier].clear();
    EXPECT_EQ(historyTipText(unknownCarrier), std::nullopt);
}

}  // namespace
}  // namespace tarnelo
