#pragma once
// The documents the simulated service answers with. Texts given to these functions are
// written verbatim (no escaping), so tests can put markup or odd characters into a page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipment.h"

namespace tarnelo::sim {

inline constexpr std::string_view kHtmlType = "text/html; charset=utf-8";
inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kRssType = "application/rss+xml; charset=utf-8";
inline constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// The mobile site's "all couriers" page: one <a ... data-code="CODE">NAME</a> per line.
std::string carrierListPage(const std::vector<Carrier>& carriers);

// The auto-detection answer: every code in its own JSON array, the arrays written one
// after the other, so that each code is a candidate of its own; "[]" when there is none.
std::string detectionAnswer(std::string_view number, const std::vector<std::string>& codes);

// The WeChat tracking page: one event per line, oldest first. Without events it says
// that nothing is known about the number.
std::string detailPage(std::string_view number, std::string_view carrierName,
                       const std::vector<Event>& events);

// An RSS 2.0 announcement document. Each value given is written after its marker and
// ended by "-"; a value that is absent leaves its marker out.
struct FeedValues {
    std::optional<std::string> notice;    // after "公告："
    std::optional<std::string> version;   // after "最新版本："
    std::optional<std::string> tutorial;  // after "教程链接："
};
std::string feedDocument(const FeedValues& values, std::string_view siteAddress);

std::string downloadPage();
std::string tutorialPage();
std::string errorPage(int status);

}  // namespace tarnelo::sim
