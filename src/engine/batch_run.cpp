#include "engine/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "engine/carrier_table.h"
#include "engine/network_error.h"
#include "engine/row_builder.h"
#include "engine/waybill_line.h"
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

ResultRow buildRow(int position, const WaybillLine& line, const NumberAnswer& answer,
                   const CarrierTable& table) {
    ResultRow row =
        answer.failure.empty()
            ? buildResultRow(position, line.number, answer.carrierCode, answer.events,
                             table.carrierNameForCode(answer.carrierCode))
            : buildNetworkErrorRow(position, line.number, answer.carrierCode, answer.failure);
    row.label = line.label;
    return row;
}

// Per line, the line where its number first occurs (its own index when it is the first).
std::vector<std::size_t> firstOccurrences(const std::vector<WaybillLine>& lines) {
    std::unordered_map<std::string_view, std::size_t> first;
    std::vector<std::size_t> result;
    result.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.push_back(first.try_emplace(lines[i].number, i).first->second);
    }
    return result;
}

// Per line, whether its number is on a later line too (from firstOccurrences).
std::vector<bool> comesAgain(const std::vector<std::size_t>& first) {
    std::vector<bool> again(first.size(), false);
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i] != i) {
            again[first[i]] = true;
        }
    }
    return again;
}

}  // namespace

std::vector<std::string> splitWaybillNumbers(std::string_view text) {
    std::vector<std::string> numbers;
    for (WaybillLine& line : splitWaybillLines(text)) {
        numbers.push_back(std::move(line.number));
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
    const std::vector<WaybillLine> lines = splitWaybillLines(waybillText);
    sink.runStarted(static_cast<int>(lines.size()));
    if (jobs_ > 1 && lines.size() > 1) {
        runInParallel(lines, sink, cancel);
    } else {
        runOneAtATime(lines, sink, cancel);
    }
}

void BatchRun::runOneAtATime(const std::vector<WaybillLine>& lines, BatchSink& sink,
                             const std::atomic<bool>& cancel) {
    const int count = static_cast<int>(lines.size());
    const std::vector<std::size_t> first = firstOccurrences(lines);
    const std::vector<bool> repeats = comesAgain(first);
    // Answers of numbers that come again further down the list, by line.
    std::unordered_map<std::size_t, NumberAnswer> repeated;
    const HttpTransport transport = cancellableTransport(transport_, cancel);
    RunCarriers carriers(carriers_, config_, transport, cancel);
    RegexObject regex;
    for (int index = 0; index < count; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const WaybillLine& line = lines[at];
        if (cancel.load()) {
            sink.runStopped(index, count);
            return;
        }
        sink.numberStarted(index + 1, line.number);
        // A number on several lines is asked about once; each of its rows shows that answer.
        const auto earlier = repeated.find(first[at]);
        const NumberAnswer answer =
            earlier != repeated.end()
                ? earlier->second
                : askService(config_, transport, overrides_, line.number, cancel, regex);
        if (answer.stopped) {
            sink.runStopped(index, count);
            return;
        }
        if (first[at] == at && repeats[at]) {
            repeated.emplace(at, answer);
        }
        // Waits for the carrier list on the first row, failure rows included.
        sink.rowFinished(buildRow(index + 1, line, answer, carriers.table(sink)));
    }
    carriers.table(sink);  // a run without numbers still ends after its carrier-list load
    sink.runFinished(count);
}

void BatchRun::runInParallel(const std::vector<WaybillLine>& lines, BatchSink& sink,
                             const std::atomic<bool>& cancel) {
    const int count = static_cast<int>(lines.size());
    // A number on several lines is asked about once, on its first line; its later lines
    // take that answer when their turn comes (the first line's row has been handed out).
    const std::vector<std::size_t> first = firstOccurrences(lines);
    const std::vector<bool> repeats = comesAgain(first);
    std::unordered_map<std::size_t, NumberAnswer> repeated;
    const HttpTransport transport = cancellableTransport(transport_, cancel);
    RunCarriers carriers(carriers_, config_, transport, cancel);

    // Answers that came before their turn wait here; workers stay at most this many numbers
    // ahead of the row in turn, so one slow number cannot make the run hold the whole list.
    const int window = jobs_ * 4;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<NumberAnswer>> answers(lines.size());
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
            const auto at = static_cast<std::size_t>(index);
            if (cancel.load()) {
                answer.stopped = true;  // claimed all the same, so its turn never waits forever
            } else if (first[at] == at) {
                answer =
                    askService(config_, transport, overrides_, lines[at].number, cancel, regex);
            }  // else: an empty placeholder, the first line's answer stands in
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
        const auto at = static_cast<std::size_t>(index);
        const WaybillLine& line = lines[at];
        if (cancel.load()) {
            joinWorkers();
            sink.runStopped(index, count);
            return;
        }
        sink.numberStarted(index + 1, line.number);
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
        if (first[at] != at) {
            answer = repeated.at(first[at]);
        } else if (repeats[at]) {
            repeated.emplace(at, answer);
        }
        sink.rowFinished(buildRow(index + 1, line, answer, carriers.table(sink)));
    }
    joinWorkers();
    carriers.table(sink);
    sink.runFinished(count);
}

}  // namespace tarnelo
