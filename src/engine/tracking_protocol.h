#pragma once
// The three requests of the tracking service and what is cut out of their answers.
// Parsing is kept apart from fetching: the parse functions take page text, so saved
// pages can be fed to them directly.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event_match.h"
#include "engine/service_config.h"
#include "net/http_fetch.h"
#include "net/regex_object.h"

namespace tarnelo {

// Carries one request to the service; httpFetch unless a caller supplies another.
using HttpTransport = std::function<HttpResponse(const HttpRequest&)>;

// The carrier list's request gives up after this long, so no row waits on a slow list.
inline constexpr std::chrono::milliseconds kCarrierListTimeout{15'000};

// GET mobile host "/all/", giving up after kCarrierListTimeout.
HttpRequest carrierListRequest(const ServiceConfig& config);
// POST main host "/autonumber/auto?num=N" with an empty body. `number` is sent as given
// (the caller trims it) and percent-encoded.
HttpRequest detectionRequest(const ServiceConfig& config, std::string_view number);
// GET WeChat-page host "/queryDetail.php?com=C&nu=N"; code and number percent-encoded.
HttpRequest detailRequest(const ServiceConfig& config, std::string_view code,
                          std::string_view number);

// Sends the request and decodes the answer as UTF-8 (cut at the first NUL, invalid bytes
// replaced). A request that fails in any way gives empty text.
std::string fetchText(const HttpTransport& transport, const HttpRequest& request);

// Candidate carrier codes of an auto-detection answer, in match order.
std::vector<std::string> parseCandidateCodes(std::string_view answer, RegexObject& regex);

// Tracking events of a detail page, in page order.
std::vector<EventMatch> parseEventMatches(std::string_view page, RegexObject& regex);

// One line of a row's history: "date time record".
std::string historyLine(const EventMatch& event);

}  // namespace tarnelo
