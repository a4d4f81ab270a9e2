// Throughput of the detail pattern over tracking pages: a 1 MiB page of some 5,000
// events, the same page with one stray byte (matched without JIT), and a page of one
// ordinary shipment, where compiling the pattern weighs most.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "engine/patterns.h"
#include "net/regex_object.h"

namespace {

using tarnelo::RegexObject;

constexpr std::array<const char*, 8> kPlaces = {"深圳市", "广州市", "杭州市", "上海市",
                                                "北京市", "成都市", "武汉市", "义乌市"};

// Lines pick a format by (i * 7) % 10; since 7 and 10 share no factor, any ten consecutive lines
// use all ten formats. Formats with one %s ignore the second place passed in.
constexpr std::array<const char*, 10> kRecordFormats = {
    "【%s】已揽收",
    "【%s】快件已发往 %s转运中心",
    "【%s】快件已到达 %s转运中心",
    "【%s】快件离开 %s转运中心，已发往下一站",
    "【%s】快件在途中",
    "【%s】快件已到达 %s宝安营业部",
    "【%s】快件派送中，派件员：王师傅，电话：<a href=\"tel:13800000000\">13800000000</a>",
    "【%s】快件已在 %s丰巢智能柜 暂存，请凭取件码取件",
    "【%s】已签收，签收人：本人，感谢使用，期待再次为您服务",
    "【%s】包裹&nbsp;异常，联系%s客服处理",
};

// Date and time come from i: month 1 + i/600 % 12, day 1 + i/20 % 28, hour i/60 % 24, minute i %
// 60, second i*7 % 60. For example, i = 625 gives 2024-02-04 10:25:55.
std::string eventLine(int i) {
    const char* place = kPlaces[static_cast<std::size_t>(i) % kPlaces.size()];
    char record[256];
    std::snprintf(record, sizeof record, kRecordFormats[static_cast<std::size_t>(i * 7) % 10],
                  place, place);
    char line[512];
    std::snprintf(line, sizeof line,
                  "<dl class=\"col1\"><dt>2024-%02d-%02d</dt><dd>%02d:%02d:%02d</dd></dl>"
                  "<span class=\"col2\"><span class=\"step\"></span><span class=\"line1\"></span>"
                  "<span class=\"line2\"></span></span><span class=\"col3\">%s</span>\n",
                  1 + i / 600 % 12, 1 + i / 20 % 28, i / 60 % 24, i % 60, i * 7 % 60, record);
    return line;
}

// Appends whole event lines until the size reaches the target, so the page ends slightly past it
// before the closing tags.
std::string detailPage(std::size_t targetBytes) {
    std::string page =
        "<html><head><meta charset=\"utf-8\"><title>物流详情</title></head>\n"
        "<body><div class=\"result-list\">\n";
    for (int i = 0; page.size() < targetBytes; ++i) {
        page += eventLine(i);
    }
    page += "</div></body></html>\n";
    return page;
}

// Each iteration runs the whole pattern over the page and reads groups 1 to 3 of every match. The
// events counter is the match count of the last iteration.
void searchDetail(benchmark::State& state, const std::string& page) {
    RegexObject regex;
    int matches = 0;
    for (auto _ : state) {
        regex.search(tarnelo::kDetailPattern, page);
        matches = regex.matchCount();
        // Read the groups as the batch run does.
        std::size_t bytes = 0;
        for (int m = 1; m <= matches; ++m) {
            for (int g = 1; g <= 3; ++g) {
                bytes += regex.subMatchText(m, g).size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["events"] = matches;
    // The counter holds matches times iterations, and kIsRate divides it by the elapsed time.
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(matches) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_DetailPageOneMiB(benchmark::State& state) {
    // Built once, on the first call, outside the timed loop.
    static const std::string page = detailPage(1 << 20);
    searchDetail(state, page);
}
BENCHMARK(BM_DetailPageOneMiB)->Unit(benchmark::kMillisecond);

void BM_DetailPageOneMiBWithStrayByte(benchmark::State& state) {
    // The byte goes before <body>, outside the event list. The events are the same as on the plain
    // page, so any difference between the two is in matching cost alone.
    static const std::string page = [] {
        const std::string p = detailPage(1 << 20);
        const std::size_t body = p.find("<body>");
        return p.substr(0, body) + '\xFF' + p.substr(body);
    }();
    searchDetail(state, page);
}
BENCHMARK(BM_DetailPageOneMiBWithStrayByte)->Unit(benchmark::kMillisecond);

void BM_DetailPageOneShipment(benchmark::State& state) {
    static const std::string page = detailPage(4 * 1024);
    searchDetail(state, page);
}
BENCHMARK(BM_DetailPageOneShipment)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
