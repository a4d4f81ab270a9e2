// Cost of classifying one success row: the fixed tests, the keyword table where they
// leave the record open, colours and reminder texts.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/keyword_table.h"
#include "engine/row_state.h"

namespace {

using tarnelo::EventMatch;
using tarnelo::ResultRow;

// Typical last records, from quick placements to ones that fall through every test.
const std::array<std::string, 8> kRecords = {
    "【杭州市】快件已从杭州转运中心发往北京转运中心",
    "【北京市】已签收，签收人：本人签收，感谢使用圆通速递，期待再次为您服务",
    "【北京市】北京朝阳区公司派件员：李四 电话：13800000000 正在为您派件",
    "【北京市】快件已到达北京朝阳区站点,即将安排派送",
    "【北京市】由于收件人电话无人接听，签收失败，快件将再次派送",
    "【上海市】配送员王五已完成配送，感谢您的耐心等待",
    "【广州市】快件在广州白云区滞留，原因：地址不详，请联系客服",
    "【深圳市】包裹正在处理中，请耐心等待后续更新信息，如有疑问请联系寄件网点",
};

void BM_ApplyRowStateTests(benchmark::State& state) {
    std::array<EventMatch, kRecords.size()> events;
    for (std::size_t i = 0; i < kRecords.size(); ++i) {
        events[i] = EventMatch{"2024-05-01", "08:30:00", kRecords[i]};
    }
    std::size_t i = 0;
    for (auto _ : state) {
        ResultRow row;
        row.cells[tarnelo::kColumnNumber] = "YT1234567890123";
        const EventMatch& last = events[i++ % events.size()];
        row.cells[tarnelo::kColumnRecord] = last.record;
        tarnelo::applyRowStateTests(row, last, "圆通速递");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyRowStateTests)->Unit(benchmark::kMicrosecond);

// The worst case of the keyword table: a long record that holds none of the keywords.
void BM_ClassifyEventTextNoKeyword(benchmark::State& state) {
    const std::string& text = kRecords.back();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tarnelo::classifyEventText(text));
    }
}
BENCHMARK(BM_ClassifyEventTextNoKeyword)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
