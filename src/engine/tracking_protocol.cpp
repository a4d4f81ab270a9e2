/*
 * Builds the service's three requests from the ServiceConfig hosts and cuts candidate codes and
 * events out of the answer text with a caller's RegexObject. Text from fetchText feeds the
 * parsers. Each parser runs one search with its pattern, then reads the groups of each match by a
 * match index starting at 1. Empty text or no match gives an empty list.
 */
#include "engine/tracking_protocol.h"

#include "engine/patterns.h"
#include "net/text.h"

namespace tarnelo {
namespace {

std::string hostUrl(const std::string& host, std::string_view pathAndQuery) {
    std::string url = "http://";
    url += host;
    url += pathAndQuery;
    return url;
}

}  // namespace

HttpRequest carrierListRequest(const ServiceConfig& config) {
    HttpRequest request;
    request.url = hostUrl(config.mobileHost, "/all/");
    request.requestTimeout = kCarrierListTimeout;
    return request;
}

HttpRequest detectionRequest(const ServiceConfig& config, std::string_view number) {
    HttpRequest request;
    // Percent-encoding keeps characters such as '&' or spaces in a typed number from breaking the
    // query string.
    request.url = hostUrl(config.mainHost, "/autonumber/auto?num=" + percentEncode(number));
    request.method = HttpMethod::Post;  // with an empty body
    return request;
}

HttpRequest detailRequest(const ServiceConfig& config, std::string_view code,
                          std::string_view number) {
    HttpRequest request;
    request.url = hostUrl(config.wechatHost, "/queryDetail.php?com=" + percentEncode(code) +
                                                 "&nu=" + percentEncode(number));
    return request;
}

std::string fetchText(const HttpTransport& transport, const HttpRequest& request) {
    // Only the body is used; the response's status is not inspected here.
    return toValidUtf8(transport(request).body);
}

std::vector<std::string> parseCandidateCodes(std::string_view answer, RegexObject& regex) {
    std::vector<std::string> codes;
    if (answer.empty() || !regex.search(kDetectPattern, answer)) {
        return codes;
    }
    const int count = regex.matchCount();
    codes.reserve(static_cast<std::size_t>(count));
    // Matches are numbered from 1; group 1 of each match is the carrier code.
    for (int match = 1; match <= count; ++match) {
        codes.push_back(regex.subMatchText(match, 1));
    }
    return codes;
}

std::vector<EventMatch> parseEventMatches(std::string_view page, RegexObject& regex) {
    std::vector<EventMatch> events;
    if (page.empty() || !regex.search(kDetailPattern, page)) {
        return events;
    }
    const int count = regex.matchCount();
    events.reserve(static_cast<std::size_t>(count));
    for (int match = 1; match <= count; ++match) {
        // Groups 1, 2 and 3 fill the date, time and record, in that order.
        events.push_back({regex.subMatchText(match, 1), regex.subMatchText(match, 2),
                          regex.subMatchText(match, 3)});
    }
    return events;
}

std::string historyLine(const EventMatch& event) {
    return event.date + " " + event.time + " " + event.record;
}

}  // namespace tarnelo
