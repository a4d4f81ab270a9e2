/*
 * Reads the announcement feed over HTTP or HTTPS and picks values out of its text by marker.
 * readFeed checks the address and the cancel flag, sends one GET through httpFetch with a fixed
 * browser-like agent, and keeps the body only for a 2xx answer, made into valid UTF-8. feedValue
 * then cuts one value from that text.
 */
#include "net/feed.h"

#include "net/http_fetch.h"
#include "net/text.h"

namespace tarnelo {
namespace {

constexpr const char* kFeedAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// Only the text is lowercased, so `prefix` must already be all lowercase or its capital letters
// never match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// An address without "://" has no scheme of its own and is read as plain HTTP.
bool isReadableAddress(std::string_view address) {
    if (address.empty()) {
        return false;
    }
    return address.find("://") == std::string_view::npos || isWebAddress(address);
}

}  // namespace

bool isWebAddress(std::string_view address) {
    return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

std::string feedValue(std::string_view feedText, std::string_view marker) {
    if (marker.empty()) {
        return {};
    }
    const std::size_t start = feedText.find(marker);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = feedText.substr(start + marker.size());
    // Example: marker "公告：" in "公告：请及时更新-" gives "请及时更新"; a value that contains a hyphen is cut at
    // it.
    const std::size_t end = rest.find('-');
    if (end == std::string_view::npos) {
        return {};
    }
    return std::string(rest.substr(0, end));
}

std::string readFeed(const std::string& address, std::chrono::milliseconds timeout,
                     const std::atomic<bool>* cancel) {
    // A flag already set means no connection is opened at all.
    if (!isReadableAddress(address) || (cancel != nullptr && cancel->load())) {
        return {};
    }
    HttpRequest request;
    request.url = address;
    request.extraHeaders = std::string("User-Agent: ") + kFeedAgent + "\r\nAccept: */*";
    request.connectTimeout = timeout;
    request.requestTimeout = timeout;
    request.maxBodyBytes = kFeedMaxBytes;
    request.cancel = cancel;
    const HttpResponse response = httpFetch(request);
    // The range check refuses any status outside 2xx, such as a redirect left unfollowed, whatever
    // ok() reports.
    if (!response.ok() || response.status < 200 || response.status >= 300) {
        return {};
    }
    return toValidUtf8(response.body);
}

}  // namespace tarnelo
