#include "net/feed.h"

#include <curl/curl.h>

#include <memory>

#include "net/text.h"

namespace tarnelo {
namespace {

constexpr const char* kFeedAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr long kFeedMaxRedirects = 5;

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

struct Body {
    std::string bytes;
    bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const std::size_t length = size * count;
    if (body->bytes.size() + length > kFeedMaxBytes) {
        body->overflow = true;
        return 0;  // aborts the transfer
    }
    body->bytes.append(data, length);
    return length;
}

// Non-zero aborts the transfer.
int checkCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;
}

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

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
    const std::size_t end = rest.find('-');
    if (end == std::string_view::npos) {
        return {};
    }
    return std::string(rest.substr(0, end));
}

std::string readFeed(const std::string& address, std::chrono::milliseconds timeout,
                     const std::atomic<bool>* cancel) {
    if (!isReadableAddress(address) || (cancel != nullptr && cancel->load())) {
        return {};
    }
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle) {
        return {};
    }
    std::unique_ptr<curl_slist, CurlCleanup> headers(curl_slist_append(nullptr, "Accept: */*"));
    Body body;
    const long timeoutMs = static_cast<long>(timeout.count() > 0 ? timeout.count() : 1);

    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kFeedMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kFeedAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kFeedMaxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (cancel != nullptr) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    if (curl_easy_perform(curl) != CURLE_OK || body.overflow) {
        return {};
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        return {};
    }
    return utf8ToLocalText(body.bytes);
}

}  // namespace tarnelo
