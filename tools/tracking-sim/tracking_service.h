#pragma once
// The simulated tracking service: routes each request to the carrier list, carrier
// auto-detection, tracking detail, the announcement feeds or the two small pages, and
// answers from the scenario or the demo data, with latency and faults where asked. Two
// requests of its own let a test hold back the answers about a number and let them go.

#include <optional>
#include <string>

#include "answer_counter.h"
#include "hold_list.h"
#include "http_message.h"
#include "request_log.h"
#include "scenario.h"
#include "stop_signal.h"

namespace tarnelo::sim {

struct ServicePorts {
    int main = 0;
    int wechat = 0;
    int mobile = 0;
    bool split = false;  // each port answers only its own host's requests
};

class TrackingService {
public:
    // log may be null.
    TrackingService(Scenario scenario, const StopSignal& stop, RequestLog* log, int latencyMs);

    void setPorts(const ServicePorts& ports) { ports_ = ports; }
    // Every answer gzip-compressed with Content-Encoding, whatever the request asked for.
    void setGzipAnswers(bool on) { gzipAnswers_ = on; }
    Reply handle(const Request& request, int port) const;
    // Lets every held request go without an answer: the simulator stops.
    void stopHolding() { holds_.stop(); }

    // The answers for one waybill number: scenario entry, magic test number or demo.
    NumberPlan numberPlan(const std::string& number) const;

private:
    enum class Host { Main, Wechat, Mobile };

    Reply plainAnswer(const Request& request, int port) const;
    // POST /sim/hold?num=N and POST /sim/release?num=N.
    Reply holdControl(const Request& request, const std::string& path,
                      const std::optional<std::string>& number) const;
    Reply detection(const std::string& number, const NumberPlan& plan) const;
    Reply detail(const std::string& code, const std::string& number, const NumberPlan& plan) const;
    Reply carrierList() const;
    Reply feed(const FeedPlan& plan, const std::string& defaultNotice) const;
    std::string carrierName(const std::string& code) const;
    std::string siteAddress() const;
    bool servesHost(int port, Host host) const;

    Scenario scenario_;
    const StopSignal& stop_;
    RequestLog* log_;
    int latencyMs_;
    ServicePorts ports_;
    bool gzipAnswers_ = false;
    mutable AnswerCounter detailAnswers_;
    mutable HoldList holds_;
};

}  // namespace tarnelo::sim
