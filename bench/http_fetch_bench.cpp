// Round trips of the request routine against tracking-sim on loopback: the tracking
// detail GET and the carrier detection POST the batch run sends for every number, one
// after another and from several threads at once. Each thread's requests reuse its own
// libcurl handle and so its open connection; the figure to read is items_per_second
// (requests per second).

#include <benchmark/benchmark.h>

#include <string>

#include "net/http_fetch.h"
#include "support/sim_process.h"

namespace {

using tarnelo::HttpRequest;

tarnelo::testing::SimProcess& sim() {
    static tarnelo::testing::SimProcess process;
    return process;
}

void roundTrips(benchmark::State& state, const HttpRequest& request) {
    if (!sim().running()) {
        state.SkipWithError("tracking-sim did not start");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = tarnelo::httpFetch(request).body;
        if (body.empty()) {
            state.SkipWithError("empty answer");
            return;
        }
        bytes += body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_DetailGet(benchmark::State& state) {
    HttpRequest request;
    request.url = "http://" + sim().address() + "/queryDetail.php?com=yuantong&nu=YT2185027564885";
    roundTrips(state, request);
}
BENCHMARK(BM_DetailGet)->UseRealTime();
BENCHMARK(BM_DetailGet)->Threads(4)->UseRealTime();

void BM_DetectionPost(benchmark::State& state) {
    HttpRequest request;
    request.url = "http://" + sim().address() + "/autonumber/auto?num=YT2185027564885";
    request.method = tarnelo::HttpMethod::Post;
    roundTrips(state, request);
}
BENCHMARK(BM_DetectionPost)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
