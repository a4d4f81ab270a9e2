#pragma once
// The announcement feed: a small document on the publisher's web site carrying a notice,
// the newest version and a tutorial address, each written as a marker, the value and a
// closing hyphen ("公告：请及时更新-").

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnelo {

inline constexpr std::string_view kFeedNoticeMarker = "公告：";
inline constexpr std::string_view kFeedNewestVersionMarker = "最新版本：";
inline constexpr std::string_view kFeedTutorialMarker = "教程链接：";

inline constexpr std::chrono::milliseconds kFeedTimeout{5'000};
inline constexpr std::size_t kFeedMaxBytes = 1024 * 1024;

// The value after the first occurrence of `marker` up to the first "-" after it,
// unchanged (not trimmed, line breaks kept). Empty when the marker is absent or no
// hyphen follows it.
std::string feedValue(std::string_view feedText, std::string_view marker);

// Reads the whole document at `address` with one GET and decodes it as UTF-8 text.
// Only http and https are read (an address without a scheme is plain HTTP). Anything
// that keeps the document from being read whole (refused connection, time-out, an HTTP
// error status, a body over kFeedMaxBytes) gives an empty text. Blocks for at most
// about `timeout`; safe to call from any thread. Setting `*cancel` from another thread
// abandons the read within about a second (the text is then empty).
std::string readFeed(const std::string& address, std::chrono::milliseconds timeout = kFeedTimeout,
                     const std::atomic<bool>* cancel = nullptr);

// True for addresses with the scheme http or https (any letter case).
bool isWebAddress(std::string_view address);

}  // namespace tarnelo
