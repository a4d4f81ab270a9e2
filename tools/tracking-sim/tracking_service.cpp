/*
 * Answers the simulated tracking service's HTTP requests from a Scenario, with demo data filling
 * the gaps. plainAnswer logs the request and picks a route by path, working out its host, allowed
 * methods, NumberPlan and Misbehaviour. It then applies holds, latency, the host check and the
 * method check before calling the route's answer, and handle gzips completed answers last. Faults
 * either replace the whole reply (drop, stall, 500) or alter its content (invalid UTF-8, huge).
 * detailAnswers_ and holds_ carry state across requests for paged details and held numbers.
 */
#include "tracking_service.h"

#include <algorithm>
#include <chrono>
#include <functional>

#include "demo_data.h"
#include "gzip_body.h"
#include "pages.h"
#include "query_string.h"

namespace tarnelo::sim {
namespace {

constexpr const char* kStartupNotice = "欢迎使用Tarnelo快递跟踪助手！批量查件，一目了然。";
constexpr const char* kQueryNotice =
    "Tarnelo快递跟踪助手：每次查询都是最新进度，派件中的包裹会在右下角提醒您。";
constexpr const char* kNewestVersion = "正式版v1.3";

// Bytes that can never appear in UTF-8, and a sequence cut short.
constexpr std::string_view kInvalidLead = "\xFF\xFE";
constexpr std::string_view kTruncated = "\xE5\x8F";

// A fault applies when one is set and its scope is Both or matches the request kind. Example:
// Detect scope hits detection but not the detail page.
bool hits(const Misbehaviour& m, FaultScope request) {
    return m.fault != Fault::None && (m.scope == FaultScope::Both || m.scope == request);
}

// The faults that replace the whole answer; the others change its content.
std::optional<Reply> failedReply(Fault fault) {
    switch (fault) {
        case Fault::Drop:
            return Reply::drop();
        case Fault::Stall:
            return Reply::stall();
        case Fault::Http500:
            return Reply::answer(500, std::string(kHtmlType), errorPage(500));
        default:
            return std::nullopt;
    }
}

Reply html(std::string body) {
    return Reply::answer(200, std::string(kHtmlType), std::move(body));
}

// Prefixing the body leaves the markup intact, while making the answer start with bytes no UTF-8
// decoder accepts.
Reply withInvalidBytes(Reply reply) {
    reply.body.insert(0, kInvalidLead);
    return reply;
}

}  // namespace

TrackingService::TrackingService(Scenario scenario, const StopSignal& stop, RequestLog* log,
                                 int latencyMs)
    : scenario_(std::move(scenario)), stop_(stop), log_(log), latencyMs_(latencyMs) {}

// Returns a copy: the scenario entry when there is one, otherwise a plan built from the number
// itself. Plans for prefixed numbers are rebuilt on each call and never stored.
NumberPlan TrackingService::numberPlan(const std::string& number) const {
    if (const auto it = scenario_.numbers.find(number); it != scenario_.numbers.end()) {
        return it->second;
    }
    // Test numbers that misbehave without a scenario; the rest of the number picks the
    // carrier and the events as for any demo number.
    static const std::pair<std::string_view, Fault> kFaultPrefixes[] = {
        {"FAULTDROP", Fault::Drop}, {"FAULT500", Fault::Http500}, {"FAULTUTF8", Fault::InvalidUtf8},
        {"FAULTHUGE", Fault::Huge}, {"FAULTSTALL", Fault::Stall},
    };
    const auto known = demoCarrierFor(number);
    // When the number has no demo carrier, the first demo carrier is used, so a prefixed number
    // always gets one candidate.
    const auto code = known ? known->code : demoCarriers().front().code;
    NumberPlan plan;
    for (const auto& [prefix, fault] : kFaultPrefixes) {
        if (number.starts_with(prefix)) {
            plan.detect = std::vector{code};
            // The fault keeps the default Both scope, so detection and the detail page both
            // misbehave.
            plan.misbehaviour.fault = fault;
            return plan;
        }
    }
    if (number.starts_with("DUAL")) {
        // Two candidates; only the second one's page has events.
        const auto& carriers = demoCarriers();
        // Needs at least two demo carriers. Example: if code is the first demo carrier, detect is
        // [second, first] and only the first has a page. The second's detail shows no events
        // because its code is missing from pages.
        const auto other = code == carriers.front().code ? carriers[1].code : carriers[0].code;
        plan.detect = std::vector{other, code};
        plan.pages.emplace();
        (*plan.pages)[code].events = demoEvents(number, demoCarrierName(code));
        return plan;
    }
    // An empty detect and empty pages make detection list no carrier and every detail page come
    // out empty, instead of falling back to demo data.
    if (!scenario_.demoForOtherNumbers) {
        plan.detect.emplace();
        plan.pages.emplace();
    }
    return plan;
}

Reply TrackingService::handle(const Request& request, int port) const {
    Reply reply = plainAnswer(request, port);
    // Replies of any other kind are returned unchanged.
    if (gzipAnswers_ && reply.kind == Reply::Kind::Answer) {
        reply.body = gzipStored(reply.body);
        reply.extraHeaders.emplace_back("Content-Encoding", "gzip");
    }
    return reply;
}

Reply TrackingService::plainAnswer(const Request& request, int port) const {
    if (log_ != nullptr) {
        // Every request is logged first, including those that end in 404, 405 or a hold command.
        log_->write(request, port);
    }
    const auto target = splitTarget(request.target);
    if (target.path == "/sim/hold" || target.path == "/sim/release") {
        // Hold commands skip the host check, latency and holds, and are answered on any port.
        return holdControl(request, target.path, target.value("num"));
    }
    const bool isGet = request.method == "GET" || request.method == "HEAD";

    // Which route, on which host, with which method, and its misbehaviour.
    std::optional<Host> host;
    bool methodOk = isGet;
    // The route's reply is deferred in a closure so holds, latency and the host and method checks
    // run first. The number and plan it captures by reference are locals that outlive the call at
    // the end.
    std::function<Reply()> answer;
    Misbehaviour misbehaviour;
    NumberPlan plan;
    std::optional<std::string> number;  // the waybill number asked about

    if (target.path == "/all/") {
        host = Host::Mobile;
        misbehaviour = scenario_.carriersMisbehaviour;
        answer = [this] { return carrierList(); };
    } else if (target.path == "/autonumber/auto") {
        host = Host::Main;
        methodOk = request.method == "POST";
        // A missing num becomes the empty string, which still goes through numberPlan and the hold
        // check.
        number = target.value("num").value_or("");
        plan = numberPlan(*number);
        misbehaviour = plan.misbehaviour;
        answer = [this, &number, &plan] { return detection(*number, plan); };
    } else if (target.path == "/queryDetail.php") {
        host = Host::Wechat;
        const auto code = target.value("com").value_or("");
        number = target.value("nu").value_or("");
        plan = numberPlan(*number);
        misbehaviour = plan.misbehaviour;
        answer = [this, code, &number, &plan] { return detail(code, *number, plan); };
    } else if (target.path == "/feed/startup.xml") {
        host = Host::Main;
        misbehaviour = scenario_.startupFeed.misbehaviour;
        answer = [this] { return feed(scenario_.startupFeed, kStartupNotice); };
    } else if (target.path == "/feed/query.xml") {
        host = Host::Main;
        misbehaviour = scenario_.queryFeed.misbehaviour;
        answer = [this] { return feed(scenario_.queryFeed, kQueryNotice); };
    } else if (target.path == "/download.html") {
        host = Host::Main;
        answer = [] { return html(downloadPage()); };
    } else if (target.path == "/tutorial.html") {
        host = Host::Main;
        answer = [] { return html(tutorialPage()); };
    }

    // A held number's request waits for its release, then goes on as any other.
    if (number && !holds_.waitWhileHeld(*number)) {
        // A false return from waitWhileHeld ends the request without an answer.
        return Reply::drop();
    }
    const auto latency = std::chrono::milliseconds(latencyMs_ + misbehaviour.latencyMs);
    // The wait is the global latency plus the route's own, and it applies even to requests that
    // will get a 404 or 405. A stop during the wait drops the reply. Example: latencyMs_ 100 and a
    // plan latency of 250 wait 350 ms.
    if (latency.count() > 0 && stop_.waitFor(latency)) {
        return Reply::drop();
    }
    // Unknown paths have no host, so they get the same 404 as a known path asked on the wrong
    // port.
    if (!host || !servesHost(port, *host)) {
        return Reply::answer(404, std::string(kHtmlType), errorPage(404));
    }
    if (!methodOk) {
        auto reply = Reply::answer(405, std::string(kHtmlType), errorPage(405));
        reply.extraHeaders.emplace_back("Allow",
                                        target.path == "/autonumber/auto" ? "POST" : "GET, HEAD");
        return reply;
    }
    return answer();
}

Reply TrackingService::holdControl(const Request& request, const std::string& path,
                                   const std::optional<std::string>& number) const {
    if (request.method != "POST") {
        auto reply = Reply::answer(405, std::string(kHtmlType), errorPage(405));
        reply.extraHeaders.emplace_back("Allow", "POST");
        return reply;
    }
    if (!number || number->empty()) {
        // Example: POST /sim/hold?num=AB12 answers "holding AB12". A missing or empty num gives
        // 400 and changes nothing.
        return Reply::answer(400, std::string(kTextType), "num is missing\n");
    }
    const bool hold = path == "/sim/hold";
    if (hold) {
        holds_.hold(*number);
    } else {
        holds_.release(*number);
    }
    return Reply::answer(200, std::string(kTextType),
                         (hold ? "holding " : "released ") + *number + "\n");
}

bool TrackingService::servesHost(int port, Host host) const {
    // With a single port, every route is served on it.
    if (!ports_.split) {
        return true;
    }
    switch (host) {
        case Host::Main:
            return port == ports_.main;
        case Host::Wechat:
            return port == ports_.wechat;
        case Host::Mobile:
            return port == ports_.mobile;
    }
    // Reached only for a Host value outside the enumerators.
    return false;
}

Reply TrackingService::detection(const std::string& number, const NumberPlan& plan) const {
    // Only drop, stall and 500 change detection. invalid-utf8 and huge leave it as normal, because
    // failedReply gives nothing for them.
    if (hits(plan.misbehaviour, FaultScope::Detect)) {
        if (auto failed = failedReply(plan.misbehaviour.fault)) {
            return *failed;
        }
    }
    std::string body;
    // Sources in order: the raw answer, then the scenario candidates, then the demo carrier for
    // the number, or no candidate when it has none.
    if (plan.detectRaw) {
        body = *plan.detectRaw;
    } else if (plan.detect) {
        body = detectionAnswer(number, *plan.detect);
    } else {
        const auto carrier = demoCarrierFor(number);
        body = detectionAnswer(number,
                               carrier ? std::vector{carrier->code} : std::vector<std::string>{});
    }
    return Reply::answer(200, std::string(kJsonType), std::move(body));
}

Reply TrackingService::detail(const std::string& code, const std::string& number,
                              const NumberPlan& plan) const {
    const auto& m = plan.misbehaviour;
    const bool faulty = hits(m, FaultScope::Detail);
    if (faulty) {
        if (auto failed = failedReply(m.fault)) {
            return *failed;
        }
    }
    const auto name = carrierName(code);
    if (faulty && m.fault == Fault::Huge) {
        // A huge page ignores any scenario pages and renders hugeEvents demo events.
        return html(detailPage(number, name, demoHugeEvents(number, name, m.hugeEvents)));
    }

    std::vector<Event> events;
    if (plan.pages) {
        if (const auto it = plan.pages->find(code); it != plan.pages->end()) {
            const PagePlan* page = &it->second;
            if (!page->then.empty()) {
                // The counter advances only for pages with a then list. Example with two later
                // pages: a return of 0 keeps the first page, 1 picks then[0], and 2 or more pick
                // then[1], so the last one repeats.
                const std::size_t asked = detailAnswers_.next(number, code);
                if (asked > 0) {
                    page = &page->then[std::min(asked, page->then.size()) - 1];
                }
            }
            // A first page read from a scenario always has the fault None, so this fires only for
            // later pages.
            if (auto failed = failedReply(page->fault)) {
                return *failed;
            }
            // Raw pages skip detailPage. invalid-utf8 can only prefix their body, since there is
            // no event text to alter.
            if (page->raw) {
                auto reply = html(*page->raw);
                return faulty && m.fault == Fault::InvalidUtf8 ? withInvalidBytes(reply) : reply;
            }
            events = page->events;
        }
    } else if (plan.detect || plan.detectRaw) {
        events = demoEvents(number, name);
    } else if (const auto carrier = demoCarrierFor(number); carrier && carrier->code == code) {
        events = demoEvents(number, name);
    }

    if (faulty && m.fault == Fault::InvalidUtf8) {
        if (events.empty()) {
            return withInvalidBytes(html(detailPage(number, name, events)));
        }
        // The last event's text is wrapped in an invalid lead and a cut-off sequence, so the page
        // stays well formed around the broken text.
        auto& text = events.back().text;
        text = std::string(kInvalidLead) + text + std::string(kTruncated);
    }
    return html(detailPage(number, name, events));
}

Reply TrackingService::carrierList() const {
    // The scope is not consulted here: any parsed fault applies to the list, since huge is refused
    // when the scenario is read.
    const auto& m = scenario_.carriersMisbehaviour;
    if (auto failed = failedReply(m.fault)) {
        return *failed;
    }
    auto reply =
        html(scenario_.carriersRaw
                 ? *scenario_.carriersRaw
                 : carrierListPage(scenario_.carriers ? *scenario_.carriers : demoCarriers()));
    return m.fault == Fault::InvalidUtf8 ? withInvalidBytes(reply) : reply;
}

Reply TrackingService::feed(const FeedPlan& plan, const std::string& defaultNotice) const {
    const auto& m = plan.misbehaviour;
    if (auto failed = failedReply(m.fault)) {
        return *failed;
    }
    std::string body;
    if (plan.raw) {
        body = *plan.raw;
    } else {
        // The defaults are set first, and each key present in the scenario then overrides its
        // value. A null entry overrides with an empty optional, which drops that marker.
        FeedValues values{defaultNotice, std::string(kNewestVersion),
                          siteAddress() + "/tutorial.html"};
        const auto pick = [&plan](const char* key, std::optional<std::string>& value) {
            if (const auto it = plan.values.find(key); it != plan.values.end()) {
                value = it->second;
            }
        };
        pick("notice", values.notice);
        pick("version", values.version);
        pick("tutorial", values.tutorial);
        body = feedDocument(values, siteAddress());
    }
    auto reply = Reply::answer(200, std::string(kRssType), std::move(body));
    return m.fault == Fault::InvalidUtf8 ? withInvalidBytes(reply) : reply;
}

std::string TrackingService::carrierName(const std::string& code) const {
    // Scenario carriers take precedence; other codes fall back to the demo name.
    if (scenario_.carriers) {
        for (const auto& carrier : *scenario_.carriers) {
            if (carrier.code == code) {
                return carrier.name;
            }
        }
    }
    return demoCarrierName(code);
}

std::string TrackingService::siteAddress() const {
    // Always the main port, so feed links point at the host that serves /tutorial.html.
    return "http://127.0.0.1:" + std::to_string(ports_.main);
}

}  // namespace tarnelo::sim
