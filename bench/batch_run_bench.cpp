// A whole batch against tracking-sim on loopback, and the engine's own cost per row.
//
//   batch_run_bench [--numbers N] [--latency-ms L]
//
// Wall time of N numbers (two requests each) with the service answering every request
// after L ms, compared with the floor 2 x N x L + L for the carrier list; the same batch
// without latency, which leaves the cost of the requests themselves (connection set-up,
// transfer, decoding); and parse + classify per row on saved pages, without the network.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/batch_run.h"
#include "engine/row_builder.h"
#include "engine/tracking_protocol.h"
#include "net/regex_object.h"
#include "support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// CPU time this process has used so far (all threads), in milliseconds.
double processCpuMilliseconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Converts a timeval to milliseconds from its seconds and microseconds, so 2 s and 500000 us
    // give 2500 ms; user and system time are then added.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Fractional milliseconds on the steady clock, so a change of the system clock during a run does
// not skew the figure.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "YT" followed by i padded to eight digits, e.g. 42 gives "YT00000042"; the scenario, the input
// text and the saved-page rows all name numbers this way, so they line up.
std::string numberAt(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "YT%08d", i);
    return text;
}

// Five events per shipment, the last one varying so every state path is taken.
nlohmann::json eventsFor(int i) {
    // Picked by i % 5, so numbers i and i + 5 end on the same event, and numbers 0 to 4 between
    // them cover all five last events.
    static const char* const kLast[] = {
        "【上海市】快件已签收，签收人：本人签收，感谢使用",
        "【上海市】快件正在派件，派件员：李四，电话：13800000000",
        "【杭州市】快件已到达 杭州转运中心",
        "【苏州市】圆通速递 苏州吴中区营业部 已揽收",
        "【上海市】快件已发往 北京转运中心",
    };
    return nlohmann::json::array({
        {"2026-03-01", "08:00:00", "【苏州市】圆通速递 苏州吴中区营业部 已揽收"},
        {"2026-03-01", "20:10:00", "【苏州市】快件已发往 上海转运中心"},
        {"2026-03-02", "03:20:00", "【上海市】快件已到达 上海转运中心"},
        {"2026-03-02", "06:45:00", "【上海市】快件离开 上海转运中心，已发往浦东营业部"},
        {"2026-03-02", "09:30:00", kLast[i % 5]},
    });
}

// Writes one carrier and, for each number, that carrier's page with eventsFor(i) into the temp
// folder; the name holds the count, and main removes the file after both runs.
fs::path writeScenario(int numbers) {
    nlohmann::json scenario;
    scenario["demo"] = false;
    scenario["carriers"] = nlohmann::json::array({{{"code", "yuantong"}, {"name", "圆通速递"}}});
    for (int i = 0; i < numbers; ++i) {
        scenario["numbers"][numberAt(i)]["pages"]["yuantong"]["events"] = eventsFor(i);
    }
    const fs::path file =
        fs::temp_directory_path() / ("batch_run_bench_" + std::to_string(numbers) + ".json");
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before tracking-sim is started on it.
    std::ofstream(file) << scenario.dump();
    return file;
}

// Ignores every callback except rowFinished, where it counts all rows and those whose state cell
// equals the failure state.
class CountingSink : public tarnelo::BatchSink {
public:
    void runStarted(int) override {}
    void numberStarted(int, const std::string&) override {}
    void rowFinished(const tarnelo::ResultRow& row) override {
        ++rows;
        if (row.cells[tarnelo::kColumnState] == tarnelo::kFailureState) {
            ++failures;
        }
    }
    void runFinished(int) override {}
    int rows = 0;
    int failures = 0;
};

struct BatchFigures {
    double wallMs = 0;
    double cpuMs = 0;  // of the engine's process: requests, decoding, parsing, rows
    int rows = 0;
    int failures = 0;
};

// Starts tracking-sim on the scenario with the given latency and ends the program if it is not
// running. It builds the input as one number per CRLF line, then times one whole BatchRun for wall
// time and for this process's CPU time.
BatchFigures runBatch(const fs::path& scenario, int numbers, int latencyMs) {
    tarnelo::testing::SimProcess sim(
        {"--scenario", scenario.string(), "--latency-ms", std::to_string(latencyMs)});
    if (!sim.running()) {
        std::fprintf(stderr, "tracking-sim did not start\n");
        std::exit(1);
    }
    tarnelo::ServiceConfig config;
    // All three hosts point at the one tracking-sim, so every request the run sends goes to it.
    config.mainHost = config.wechatHost = config.mobileHost = sim.address();

    std::string text;
    for (int i = 0; i < numbers; ++i) {
        text += numberAt(i) + "\r\n";
    }
    CountingSink sink;
    // Never set, so the run always goes through every number.
    const std::atomic<bool> cancel{false};
    // CPU time is read for this whole process, so it covers every thread BatchRun uses, not only
    // the calling one.
    const double cpuStart = processCpuMilliseconds();
    const auto start = Clock::now();
    tarnelo::BatchRun(config).run(text, sink, cancel);
    return {millisecondsSince(start), processCpuMilliseconds() - cpuStart, sink.rows,
            sink.failures};
}

// Parsing the detection answer and the detail page, then building and classifying the
// row, for saved pages of each kind of last event.
double engineMicrosecondsPerRow() {
    // Builds five pages, one for each last event, in the markup the detail pattern reads: date and
    // time in the col1 dt/dd and the record in col3.
    std::vector<std::string> pages;
    for (int i = 0; i < 5; ++i) {
        std::string page = "<html><body><div class=\"result-list\">\n";
        for (const auto& event : eventsFor(i)) {
            page += "<dl class=\"col1\"><dt>" + event[0].get<std::string>() + "</dt><dd>" +
                    event[1].get<std::string>() +
                    "</dd></dl><span class=\"col2\"><span class=\"step\"></span><span "
                    "class=\"line1\"></span><span class=\"line2\"></span></span><span "
                    "class=\"col3\">" +
                    event[2].get<std::string>() + "</span>\n";
        }
        pages.push_back(page + "</div></body></html>\n");
    }
    // A detection answer with a single candidate, so codes.back() is that candidate's code.
    const std::string answer = R"([{"comCode":"yuantong","id":"","noCount":1,"noPre":"YT00"}])";

    tarnelo::RegexObject regex;
    // 20,000 rows, so each of the five pages is parsed 4,000 times.
    constexpr int kRows = 20'000;
    // Sums the state cell lengths so the loop's results are used; a sum of zero means no row got a
    // state.
    std::size_t sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRows; ++i) {
        const auto codes = tarnelo::parseCandidateCodes(answer, regex);
        const auto events =
            tarnelo::parseEventMatches(pages[static_cast<std::size_t>(i % 5)], regex);
        const auto row =
            tarnelo::buildResultRow(i + 1, numberAt(i), codes.back(), events, "圆通速递");
        sink += row.cells[tarnelo::kColumnState].size();
    }
    // Total milliseconds times 1000 over the row count gives microseconds per row, e.g. 50 ms over
    // 20,000 rows is 2.5 us.
    const double us = millisecondsSince(start) * 1000.0 / kRows;
    if (sink == 0) {
        std::fprintf(stderr, "nothing classified\n");
    }
    return us;
}

}  // namespace

// Options are read in pairs; an unknown option is skipped together with its value, and a last
// option without a value is ignored. atoi yields 0 for a value that is not a number.
int main(int argc, char** argv) {
    int numbers = 1000;
    int latencyMs = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--numbers") {
            numbers = std::atoi(argv[i + 1]);
        } else if (option == "--latency-ms") {
            latencyMs = std::atoi(argv[i + 1]);
        }
    }

    // One scenario file serves both runs; only the latency handed to tracking-sim differs.
    const fs::path scenario = writeScenario(numbers);
    const BatchFigures slow = runBatch(scenario, numbers, latencyMs);
    const BatchFigures fast = runBatch(scenario, numbers, 0);
    fs::remove(scenario);

    // Two requests per number, each waiting L ms, plus one carrier-list request, e.g. N = 1000 and
    // L = 2 gives 4002 ms.
    const double floorMs = 2.0 * numbers * latencyMs + latencyMs;
    std::printf("batch of %d numbers, service latency %d ms per request\n", numbers, latencyMs);
    std::printf("  rows %d (failure rows %d)\n", slow.rows, slow.failures);
    std::printf("  wall time          %10.1f ms\n", slow.wallMs);
    std::printf("  floor              %10.1f ms  (2 x %d x %d ms + carrier list %d ms)\n", floorMs,
                numbers, latencyMs, latencyMs);
    std::printf("  ratio              %10.3f     (target <= 1.10)\n", slow.wallMs / floorMs);
    // The time beyond the floor spread over 2 x N requests, e.g. 4202 ms against 4002 ms for 1000
    // numbers is 200 ms x 1000 / 2000 = 100 us.
    std::printf("  above floor        %10.1f us per request\n",
                (slow.wallMs - floorMs) * 1000.0 / (2.0 * numbers));
    std::printf("  engine process CPU %10.1f us per request\n",
                slow.cpuMs * 1000.0 / (2.0 * numbers));
    std::printf("same batch without latency\n");
    std::printf("  rows %d (failure rows %d)\n", fast.rows, fast.failures);
    std::printf("  wall time          %10.1f ms  (%.1f us per request)\n", fast.wallMs,
                fast.wallMs * 1000.0 / (2.0 * numbers));
    std::printf("  engine process CPU %10.1f us per request\n",
                fast.cpuMs * 1000.0 / (2.0 * numbers));
    std::printf("engine alone (parse + classify, no network)\n");
    std::printf("  per row            %10.2f us\n", engineMicrosecondsPerRow());
    return 0;
}
