#pragma once
// The batch run: one query per waybill number, strictly one request at a time, on
// whatever thread calls run(). It reports through a sink and never touches a window.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result_row.h"
#include "engine/service_config.h"
#include "engine/tracking_protocol.h"

namespace tarnelo {

class BatchSink {
public:
    virtual ~BatchSink() = default;
    virtual void runStarted(int numberCount) = 0;
    // position counts from 1; number is the input line as typed.
    virtual void numberStarted(int position, const std::string& number) = 0;
    virtual void rowFinished(const ResultRow& row) = 0;
    virtual void runFinished(int numberCount) = 0;
};

// Splits the waybill text at line breaks ("\r\n", or a lone "\n"); every non-empty
// piece is a number, kept exactly as typed (not trimmed, not de-duplicated).
std::vector<std::string> splitWaybillNumbers(std::string_view text);

class BatchRun {
public:
    // Requests go through `transport` (httpFetch unless a caller supplies another).
    explicit BatchRun(ServiceConfig config, HttpTransport transport = httpFetch);

    // Runs the whole batch. The carrier list loads on a second thread while the first
    // numbers are queried; no row is handed out before that load has ended, so every row
    // carries its carrier name whenever the list has it. Checks `cancel` between requests;
    // a cancelled run stops without finishing its rows and without runFinished.
    void run(std::string_view waybillText, BatchSink& sink, const std::atomic<bool>& cancel);

private:
    ServiceConfig config_;
    HttpTransport transport_;
};

}  // namespace tarnelo
