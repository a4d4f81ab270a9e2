// Cost of one filter build over a large full list: 100,000 rows built the way a run
// builds them (success rows of every delivery state with a few events each, and failure
// rows), filtered by each quick filter and by the custom filter's start word.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "engine/event_match.h"
#include "engine/row_builder.h"
#include "results/filter_rule.h"

namespace {

using tarnelo::EventMatch;
using tarnelo::FilterRule;
using tarnelo::QuickFilterButton;
using tarnelo::ResultRow;

constexpr int kRowCount = 100000;

// Last records covering the states the filters look for; every tenth row is a failure row.
const std::array<std::string, 9> kLastRecords = {
    "【杭州市】快件已从杭州转运中心发往北京转运中心",
    "【北京市】已签收，签收人：本人签收，感谢使用圆通速递，期待再次为您服务",
    "【北京市】北京朝阳区公司派件员：李四 电话：13800000000 正在为您派件",
    "【北京市】快件已到达北京朝阳区站点,即将安排派送",
    "【北京市】由于收件人电话无人接听，签收失败，快件将再次派送",
    "【上海市】配送员王五已完成配送，感谢您的耐心等待",
    "【广州市】快件在广州白云区滞留，原因：地址不详，请联系客服",
    "【深圳市】您的快件已由前台代签收，如有疑问请联系派件员",
    "【成都市】四川成都公司已收件，快件已发出",
};

const std::vector<ResultRow>& fullList() {
    static const std::vector<ResultRow> rows = [] {
        std::vector<ResultRow> built;
        built.reserve(kRowCount);
        for (int i = 0; i < kRowCount; ++i) {
            const std::string number = "YT" + std::to_string(4600000000000LL + i * 7919LL);
            std::vector<EventMatch> events;
            if (i % 10 != 9) {
                events = {
                    {"2024-05-01", "08:00:00", "【成都市】四川成都公司已揽收"},
                    {"2024-05-01", "20:10:00", "【成都市】快件已从成都转运中心发出"},
                    {"2024-05-02", "09:15:00", kLastRecords[static_cast<std::size_t>(i) % 9]},
                };
            }
            built.push_back(tarnelo::buildResultRow(i + 1, number, "yuantong", events, "圆通速递"));
        }
        return built;
    }();
    return rows;
}

FilterRule ruleFor(int which) {
    if (which < tarnelo::kQuickFilterButtonCount) {
        return *tarnelo::quickFilterRule(static_cast<QuickFilterButton>(which));
    }
    return tarnelo::customFilterRule(std::string(tarnelo::kCustomFilterStartWord));
}

const char* labelFor(int which) {
    constexpr std::array<const char*, 6> kLabels = {
        "", "只显示已签收", "只显示签收", "只显示派件中", "只显示所有未签收", "自定义:已发出"};
    return kLabels[static_cast<std::size_t>(which)];
}

// Which rows pass: the work a list model's per-row test does for a whole list.
void BM_PassingRowIndexes(benchmark::State& state) {
    const auto& rows = fullList();
    const FilterRule rule = ruleFor(static_cast<int>(state.range(0)));
    std::size_t passing = 0;
    for (auto _ : state) {
        const auto indexes = tarnelo::passingRowIndexes(rows, rule);
        passing = indexes.size();
        benchmark::DoNotOptimize(indexes.data());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["passing"] = static_cast<double>(passing);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_PassingRowIndexes)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// A whole filtered list: the test plus a copy of every passing row with its history.
void BM_FilteredListRows(benchmark::State& state) {
    const auto& rows = fullList();
    const FilterRule rule = ruleFor(static_cast<int>(state.range(0)));
    std::size_t passing = 0;
    for (auto _ : state) {
        const auto copies = tarnelo::filteredListRows(rows, rule);
        passing = copies.size();
        benchmark::DoNotOptimize(copies.data());
    }
    state.SetLabel(labelFor(static_cast<int>(state.range(0))));
    state.counters["passing"] = static_cast<double>(passing);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_FilteredListRows)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
