#pragma once
// The batch run: one query per waybill number, on whatever thread calls run(). By default
// strictly one request at a time; with more jobs several numbers are in flight on worker
// threads. It reports through a sink, always from the thread that calls run(), and never
// touches a window.

#include <atomic>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/carrier_list_cache.h"
#include "engine/carrier_override.h"
#include "engine/result_row.h"
#include "engine/service_config.h"
#include "engine/tracking_protocol.h"
#include "engine/waybill_line.h"

namespace tarnelo {

// A detection answer may name many candidates; only this many detail pages are asked for.
inline constexpr int kMaxDetailCandidates = 5;

// How many numbers a run may have in flight at once.
inline constexpr int kMinJobs = 1;
inline constexpr int kMaxJobs = 8;

class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void runStarted(int numberCount) = 0;
    // position counts from 1; number is the line's number (see splitWaybillLines).
    virtual void numberStarted(int position, const std::string& number) = 0;
    virtual void rowFinished(const ResultRow& row) = 0;
    // Every number has its row (rows with a networkError among them).
    virtual void runFinished(int numberCount) = 0;
    // The run was cancelled: `finished` rows were handed out before it stopped.
    virtual void runStopped(int /*finished*/, int /*numberCount*/) {}
    // The carrier list could not be loaded: this run's rows have no carrier names.
    // Told at most once per run, before its first row.
    virtual void carrierListFailed() {}
};

// The waybill numbers of a text: the number of each of its lines (see splitWaybillLines;
// a line of one cell is the line with surrounding white space removed); lines empty after
// trimming are no number. Not de-duplicated.
std::vector<std::string> splitWaybillNumbers(std::string_view text);

class BatchRun {
public:
    // Requests go through `transport` (httpFetch unless a caller supplies another). The
    // carrier list is kept in a cache of this run object's own.
    explicit BatchRun(ServiceConfig config, HttpTransport transport = httpFetch);
    // The carrier list comes from `carriers` when it holds one, and is stored there once
    // loaded; `carriers` must outlive the run object.
    BatchRun(ServiceConfig config, CarrierListCache& carriers, HttpTransport transport = httpFetch);

    // Runs the whole batch. Unless the cache has it, the carrier list loads on a second
    // thread while the first numbers are queried; no row is handed out before that load
    // has ended, so every row carries its carrier name whenever the list has it. A failed
    // detection, or a failed detail request of the last candidate, gives a network-error
    // row. When `cancel` turns true the request in flight gives up, no further request is
    // sent, and the sink hears runStopped instead of runFinished.
    //
    // With more than one job, up to that many numbers are in flight at once, each still
    // sending its detection and then its detail requests in order; rows reach the sink in
    // input order all the same (row k only after rows 1..k-1), numberStarted names the
    // number whose row is awaited next, and the rules above hold as with one job.
    void run(std::string_view waybillText, BatchSink& sink, const std::atomic<bool>& cancel);

    // Numbers with a carrier of the user's choice skip detection: their detail page is asked
    // for that carrier directly. Without overrides every number is detected.
    void setCarrierOverrides(CarrierOverrides overrides) { overrides_ = std::move(overrides); }
    // Numbers in flight at once, clamped to kMinJobs..kMaxJobs; 1 (the default) sends one
    // request at a time on the calling thread.
    void setJobs(int jobs);

private:
    void runOneAtATime(const std::vector<WaybillLine>& lines, BatchSink& sink,
                       const std::atomic<bool>& cancel);
    void runInParallel(const std::vector<WaybillLine>& lines, BatchSink& sink,
                       const std::atomic<bool>& cancel);

    ServiceConfig config_;
    CarrierOverrides overrides_;
    int jobs_ = 1;
    HttpTransport transport_;
    CarrierListCache ownCarriers_;
    CarrierListCache& carriers_;
};

}  // namespace tarnelo
