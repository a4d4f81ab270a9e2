#include "engine/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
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
                const HttpTransport& transport, const std::atomic<bool>& cancel)
        : cache_(cache), cancel_(cancel) {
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

    // Waits for the load on first use; tells the sink once when it failed (a load given up
    // because the run was stopped is no failure of the list).
    const CarrierTable& table(BatchSink& sink) {
        if (!table_) {
            table_ = load_.get();
            if (*table_) {
                cache_.store(**table_);
            } else if (!cancel_.load()) {
                sink.carrierListFailed();
            }
        }
        return table_->has_value() ? **table_ : empty_;
    }

private:
    CarrierListCache& cache_;
    const std::atomic<bool>& cancel_;
    // Outer: whether the outcome is known; inner: whether a list came.
    std::optional<std::optional<CarrierTable>> table_;
    std::future<std::optional<CarrierTable>> load_;
    CarrierTable empty_;
};

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Every request of a run gives up once `cancel` is set, so stopping or closing the program
// never waits for a slow server.
HttpTransport cancellableTransport(const HttpTransport& transport,
                                   const std::atomic<bool>& cancel) {
    return [&transport, &cancel](const HttpRequest& request) {
        HttpRequest cancellable = request;
        cancellable.cancel = &cancel;
        return transport(cancellable);
    };
}

// What the service said about one number, before the carrier list names its carrier.
struct NumberAnswer {
    bool stopped = false;  // the run was cancelled before the answer was complete
    std::string carrierCode;
    std::string failure;  // network-error reason; "" when the service answered
    std::vector<EventMatch> events;
};

// Detection (unless the user named the carrier), then one detail request per candidate,
// in that order.
NumberAnswer askService(const ServiceConfig& config, const HttpTransport& transport,
                        const CarrierOverrides& overrides, const std::string& number,
                        const std::atomic<bool>& cancel, RegexObject& regex) {
    const auto stopped = [](const HttpResponse& response) {
        return response.error == HttpErrorKind::Cancelled;
    };
    NumberAnswer answer;
    HttpResponse detection;  // stays a success when no detection is asked for
    std::vector<std::string> codes;
    if (const std::string* chosen = findCarrierOverride(overrides, number)) {
        codes.push_back(*chosen);
    } else {
        detection = transport(detectionRequest(config, number));
        if (stopped(detection)) {
            answer.stopped = true;
            return answer;
        }
        if (detection.ok()) {
            codes = parseCandidateCodes(toValidUtf8(detection.body), regex);
            // Only the first candidates are asked for; the last of them makes the row.
            if (codes.size() > static_cast<std::size_t>(kMaxDetailCandidates)) {
                codes.resize(static_cast<std::size_t>(kMaxDetailCandidates));
            }
        }
    }
    HttpResponse page;
    if (detection.ok()) {
        for (const std::string& code : codes) {
            if (cancel.load()) {
                answer.stopped = true;
                return answer;
            }
            page = transport(detailRequest(config, code, number));
            if (stopped(page)) {
                answer.stopped = true;
                return answer;
            }
        }
    }
    answer.carrierCode = codes.empty() ? std::string() : codes.back();
    answer.failure = networkErrorReason(detection.ok() ? page : detection);
    if (answer.failure.empty()) {
        answer.events = parseEventMatches(toValidUtf8(page.body), regex);
    }
    return answer;
}

ResultRow buildRow(int position, const std::string& number, const NumberAnswer& answer,
                   const CarrierTable& table) {
    if (!answer.failure.empty()) {
        return buildNetworkErrorRow(position, number, answer.carrierCode, answer.failure);
    }
    return buildResultRow(position, number, answer.carrierCode, answer.events,
                          table.carrierNameForCode(answer.carrierCode));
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

void BatchRun::setJobs(int jobs) {
    jobs_ = std::clamp(jobs, kMinJobs, kMaxJobs);
}

void BatchRun::run(std::string_view waybillText, BatchSink& sink, const std::atomic<bool>& cancel) {
    const std::vector<std::string> numbers = splitWaybillNumbers(waybillText);
    sink.runStarted(static_cast<int>(numbers.size()));
    if (jobs_ > 1 && numbers.size() > 1) {
        runInParallel(numbers, sink, cancel);
    } else {
        runOneAtATime(numbers, sink, cancel);
    }
}

void BatchRun::runOneAtATime(const std::vector<std::string>& numbers, BatchSink& sink,
                             const std::atomic<bool>& cancel) {
    const int count = static_cast<int>(numbers.size());
    const HttpTransport transport = cancellableTransport(transport_, cancel);
    RunCarriers carriers(carriers_, config_, transport, cancel);
    RegexObject regex;
    for (int index = 0; index < count; ++index) {
        const std::string& number = numbers[static_cast<std::size_t>(index)];
        if (cancel.load()) {
            sink.runStopped(index, count);
            return;
        }
        sink.numberStarted(index + 1, number);
        const NumberAnswer answer =
            askService(config_, transport, overrides_, number, cancel, regex);
        if (answer.stopped) {
            sink.runStopped(index, count);
            return;
        }
        // Waits for the carrier list on the first row, failure rows included.
        sink.rowFinished(buildRow(index + 1, number, answer, carriers.table(sink)));
    }
    carriers.table(sink);  // a run without numbers still ends after its carrier-list load
    sink.runFinished(count);
}

void BatchRun::runInParallel(const std::vector<std::string>& numbers, BatchSink& sink,
                             const std::atomic<bool>& cancel) {
    const int count = static_cast<int>(numbers.size());
    const HttpTransport transport = cancellableTransport(transport_, cancel);
    RunCarriers carriers(carriers_, config_, transport, cancel);

    // Answers that came before their turn wait here; workers stay at most this many numbers
    // ahead of the row in turn, so one slow number cannot make the run hold the whole list.
    const int window = jobs_ * 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<NumberAnswer>> answers(numbers.size());
    int claimed = 0;    // numbers a worker has taken
    int delivered = 0;  // rows handed to the sink
    bool abandoned = false;

    const auto work = [&] {
        RegexObject regex;
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return abandoned || claimed >= count || claimed < delivered + window;
            });
            if (abandoned || claimed >= count) {
                return;
            }
            const int index = claimed++;
            lock.unlock();
            NumberAnswer answer;
            if (cancel.load()) {
                answer.stopped = true;  // claimed all the same, so its turn never waits forever
            } else {
                answer = askService(config_, transport, overrides_,
                                    numbers[static_cast<std::size_t>(index)], cancel, regex);
            }
            lock.lock();
            answers[static_cast<std::size_t>(index)] = std::move(answer);
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    // Joins the workers on every way out; those waiting for their turn give up.
    const auto joinWorkers = [&] {
        {
            const std::lock_guard lock(mutex);
            abandoned = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers) {
            worker.join();
        }
        workers.clear();
    };
    struct JoinOnExit {
        std::function<void()> join;
        ~JoinOnExit() { join(); }
    };
    const JoinOnExit joinOnExit{joinWorkers};
    for (int i = 0; i < std::min(jobs_, count); ++i) {
        workers.emplace_back(work);
    }

    for (int index = 0; index < count; ++index) {
        const std::string& number = numbers[static_cast<std::size_t>(index)];
        if (cancel.load()) {
            joinWorkers();
            sink.runStopped(index, count);
            return;
        }
        sink.numberStarted(index + 1, number);
        NumberAnswer answer;
        {
            std::unique_lock lock(mutex);
            auto& slot = answers[static_cast<std::size_t>(index)];
            changed.wait(lock, [&] { return slot.has_value(); });
            answer = std::move(*slot);
            slot.reset();
            ++delivered;
        }
        changed.notify_all();
        if (answer.stopped) {
            joinWorkers();
            sink.runStopped(index, count);
            return;
        }
        sink.rowFinished(buildRow(index + 1, number, answer, carriers.table(sink)));
    }
    joinWorkers();
    carriers.table(sink);
    sink.runFinished(count);
}

}  // namespace tarnelo
