#include "engine/batch_run.h"

#include <algorithm>
#include <future>
#include <optional>
#include <utility>

#include "engine/carrier_table.h"
#include "engine/network_error.h"
#include "engine/row_builder.h"
#include "net/regex_object.h"
#include "net/text.h"

namespace tarnelo {
namespace {

// The carrier list of a run: taken from the cache, or loaded on a second thread and waited
// for when the first row needs it.
class RunCarriers {
public:
    RunCarriers(CarrierListCache& cache, const ServiceConfig& config,
                const HttpTransport& transport)
        : cache_(cache) {
        if (std::optional<CarrierTable> kept = cache.table()) {
            table_.emplace(std::move(kept));
        } else {
            // The future's destructor joins the loader on every way out, a stopped run
            // included, so the references it holds stay valid.
            load_ = std::async(std::launch::async, [&config, &transport] {
                return loadCarrierTable(config, transport);
            });
        }
    }

    // Waits for the load on first use; tells the sink once when it failed.
    const CarrierTable& table(BatchSink& sink) {
        if (!table_) {
            table_ = load_.get();
            if (*table_) {
                cache_.store(**table_);
            } else {
                sink.carrierListFailed();
            }
        }
        return table_->has_value() ? **table_ : empty_;
    }

private:
    CarrierListCache& cache_;
    // Outer: whether the outcome is known; inner: whether a list came.
    std::optional<std::optional<CarrierTable>> table_;
    std::future<std::optional<CarrierTable>> load_;
    CarrierTable empty_;
};

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

std::vector<std::string> splitWaybillNumbers(std::string_view text) {
    std::vector<std::string> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        std::string number = trimWhiteSpace(text.substr(start, end - start));
        if (!number.empty()) {
            numbers.push_back(std::move(number));
        }
        // "\r\n" is one break; a lone "\r" or "\n" is one too.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return numbers;
}

BatchRun::BatchRun(ServiceConfig config, HttpTransport transport)
    : config_(std::move(config)), transport_(std::move(transport)), carriers_(ownCarriers_) {}

BatchRun::BatchRun(ServiceConfig config, CarrierListCache& carriers, HttpTransport transport)
    : config_(std::move(config)), transport_(std::move(transport)), carriers_(carriers) {}

void BatchRun::run(std::string_view waybillText, BatchSink& sink, const std::atomic<bool>& cancel) {
    const std::vector<std::string> numbers = splitWaybillNumbers(waybillText);
    const int count = static_cast<int>(numbers.size());
    sink.runStarted(count);

    // Every request of the run gives up once `cancel` is set, so stopping or closing the
    // program never waits for a slow server.
    const HttpTransport transport = [this, &cancel](const HttpRequest& request) {
        HttpRequest cancellable = request;
        cancellable.cancel = &cancel;
        return transport_(cancellable);
    };
    // True when the run must stop: cancelled before the request, or the request gave up.
    const auto stopped = [](const HttpResponse& response) {
        return response.error == HttpErrorKind::Cancelled;
    };

    RunCarriers carriers(carriers_, config_, transport);
    RegexObject regex;
    for (int index = 0; index < count; ++index) {
        const std::string& number = numbers[static_cast<std::size_t>(index)];
        if (cancel.load()) {
            sink.runStopped(index, count);
            return;
        }
        sink.numberStarted(index + 1, number);

        const HttpResponse detection = transport(detectionRequest(config_, number));
        if (stopped(detection)) {
            sink.runStopped(index, count);
            return;
        }
        std::vector<std::string> codes;
        HttpResponse page;
        if (detection.ok()) {
            codes = parseCandidateCodes(toValidUtf8(detection.body), regex);
            // Only the first candidates are asked for; the last of them makes the row.
            if (codes.size() > static_cast<std::size_t>(kMaxDetailCandidates)) {
                codes.resize(static_cast<std::size_t>(kMaxDetailCandidates));
            }
            for (const std::string& code : codes) {
                if (cancel.load()) {
                    sink.runStopped(index, count);
                    return;
                }
                page = transport(detailRequest(config_, code, number));
                if (stopped(page)) {
                    sink.runStopped(index, count);
                    return;
                }
            }
        }
        const std::string carrierCode = codes.empty() ? std::string() : codes.back();
        // Waits for the carrier list on the first row, failure rows included.
        const CarrierTable& table = carriers.table(sink);
        const std::string failure = networkErrorReason(detection.ok() ? page : detection);
        if (!failure.empty()) {
            sink.rowFinished(buildNetworkErrorRow(index + 1, number, carrierCode, failure));
            continue;
        }
        const std::vector<EventMatch> events = parseEventMatches(toValidUtf8(page.body), regex);
        sink.rowFinished(buildResultRow(index + 1, number, carrierCode, events,
                                        table.carrierNameForCode(carrierCode)));
    }
    carriers.table(sink);  // a run without numbers still ends after its carrier-list load
    sink.runFinished(count);
}

}  // namespace tarnelo
