// Exporting result lists to .xls: time for the whole export (building the workbook, writing
// the file beside the target, renaming it into place) and the size of the file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "results/xls_export.h"
#include "results/xls_workbook.h"

namespace {

namespace fs = std::filesystem;

// Rows that look like a real run: distinct numbers and event texts, repeated carrier
// names, states and remarks.
std::vector<tarnelo::ExportRow> realisticRows(std::size_t count) {
    // Seven carriers, picked with i % 7; five events, eight places and five states cycle at their
    // own steps, so row texts seldom repeat in the same combination.
    const std::vector<std::string> carriers = {"圆通速递", "中通快递", "韵达快递",    "申通快递",
                                               "顺丰速运", "极兔速递", "邮政快递包裹"};
    const std::vector<std::string> places = {"上海市", "杭州市", "广州市", "北京市",
                                             "成都市", "武汉市", "深圳市", "南京市"};
    const std::vector<std::string> events = {
        "快件已到达 {P}转运中心，正发往下一站",
        "【{P}】快件已由菜鸟驿站代收，取件码 5-2-301，如有疑问请联系 13800000000",
        "【{P}】快递员 张师傅（13912345678）正在为您派件，请保持电话畅通",
        "您的快件已签收，签收人：本人签收。感谢使用，期待再次为您服务",
        "【{P}】快件已揽收，揽收员：李师傅"};
    const std::vector<std::string> states = {"运输中", "派送中", "已签收", "已揽收", "待取件"};
    std::vector<tarnelo::ExportRow> rows;
    rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::string record = events[i % events.size()];
        // Only events holding "{P}" get a place, chosen with (i * 7) % 8; for example, i = 1 puts
        // 南京市 into the second event, while i = 3 picks the signed-for event, which has no "{P}"
        // and is left as it is.
        if (const auto at = record.find("{P}"); at != std::string::npos) {
            record.replace(at, 3, places[(i * 7) % places.size()]);
        }
        // The bracketed index makes every record text distinct.
        record += "（" + std::to_string(i) + "）";
        // The state is (i * 3) % 5, so i = 1 gives 已揽收; the remark is 已签收 only for that state.
        const std::string& state = states[(i * 3) % states.size()];
        // The waybill step of 7919 keeps numbers distinct; the day runs 10..28, the hour 10..21,
        // and the minute and second 10..59, so each field has two digits without padding.
        rows.push_back({std::to_string(i + 1), "YT" + std::to_string(7000000000000 + i * 7919),
                        "2024-05-" + std::to_string(10 + i % 19) + " " +
                            std::to_string(10 + i % 12) + ":" + std::to_string(10 + i % 50) + ":" +
                            std::to_string(10 + i % 50),
                        carriers[i % carriers.size()], record, state,
                        state == "已签收" ? "已签收" : "未签收"});
    }
    return rows;
}

void exportRows(benchmark::State& state) {
    // Rows are built before the timed loop, so generating them is not measured.
    const auto rows = realisticRows(static_cast<std::size_t>(state.range(0)));
    // The process id in the name keeps runs going at the same time from writing the same file.
    const fs::path file =
        fs::temp_directory_path() / ("tarnelo-bench-" + std::to_string(::getpid()) + ".xls");
    for (auto _ : state) {
        const auto outcome = tarnelo::exportWorkbook(file, rows);
        if (outcome.status != tarnelo::ExportStatus::Ok) {
            // A failed export stops the run with the exporter's message instead of timing
            // failures.
            state.SkipWithError(outcome.message.c_str());
            break;
        }
    }
    // The error_code overloads keep a missing file from throwing.
    std::error_code ec;
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(file, ec));
    // An iteration-invariant rate multiplies the row count by the iterations and divides by the
    // elapsed time, giving rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(
        static_cast<double>(rows.size()), benchmark::Counter::kIsIterationInvariantRate);
    fs::remove(file, ec);
}
BENCHMARK(exportRows)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

// The workbook in memory alone, without the file system.
void buildWorkbook(benchmark::State& state) {
    const auto rows = realisticRows(static_cast<std::size_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string stream = tarnelo::buildWorkbookStream(rows);
        size = stream.size();
        // DoNotOptimize keeps the compiler from dropping the built stream; the size from the last
        // iteration becomes the counter.
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["stream_bytes"] = static_cast<double>(size);
}
BENCHMARK(buildWorkbook)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN supplies main, which runs both registered benchmarks.
BENCHMARK_MAIN();
