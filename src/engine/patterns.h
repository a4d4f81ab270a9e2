#pragma once
// The fixed patterns that cut carriers, candidates and events out of the tracking
// service's pages. They are applied with RegexObject's defaults: case ignored, ^ and $
// at every line break, all matches collected.

#include <string_view>

namespace tarnelo {

// Carrier list page: group 1 carrier code, group 2 carrier name.
inline constexpr std::string_view kCarrierListPattern =
    R"re(<a href="\S+" data-code="(\S+)">(\S+)</a>)re";

// Auto-detection answer (a JSON array of candidates): group 1 the first candidate's code.
inline constexpr std::string_view kDetectPattern = R"re(\[{"comCode":"(.*?)",")re";

// Detail page, one match per event: group 1 date, group 2 time, group 3 record text.
inline constexpr std::string_view kDetailPattern =
    R"re(<dl class="col1"><dt>(.*?)</dt><dd>(.*?)</dd></dl><span class="\S+"><span class="\S+">)re"
    R"re(</span><span class="\S+"></span><span class="\S+"></span></span><span class="\S+">(.*?)</span>)re";

}  // namespace tarnelo
