#include "net/url.h"

#include "net/text_between.h"

namespace tarnelo {
namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// Where the ":port" of an authority ("host:port") may start: after the closing bracket of an
// IPv6 literal ("[::1]:8080"), whose own colons are no port separators; else at its start.
// An opening bracket without a closing one is no literal.
std::size_t portSearchFrom(std::string_view authority) {
    if (!authority.starts_with('[')) {
        return 0;
    }
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? 0 : close + 1;
}

}  // namespace

bool isHttpsUrl(std::string_view url) {
    return asciiLower(url.substr(0, kHttps.size())) == kHttps;
}

std::string urlHost(std::string_view url, bool keepPort) {
    std::string address = asciiLower(url);
    if (address.empty() || address.back() != '/') {
        address.push_back('/');
    }
    // The scheme counts only at the start: "a.com/go?to=http://b.com/" is a request to a.com.
    std::string_view prefix = kHttp;
    if (address.starts_with(kHttps)) {
        prefix = kHttps;
    } else if (!address.starts_with(kHttp)) {
        address.insert(0, kHttp);
    }
    std::string host = textBetween(address, prefix, "/");
    if (!keepPort) {
        host = host.substr(0, host.find(':', portSearchFrom(host)));
    }
    return host;
}

int urlPort(std::string_view url) {
    const std::string host = urlHost(url, true);
    const std::size_t colon = host.rfind(':');
    if (colon == std::string::npos || colon < portSearchFrom(host)) {
        return isHttpsUrl(url) ? 443 : 80;
    }
    // The leading digits count, as an integer conversion reads them; anything out of the
    // port range is no port at all.
    long port = 0;
    for (std::size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
        port = port * 10 + (host[i] - '0');
        if (port > 65535) {
            return 0;
        }
    }
    return static_cast<int>(port);
}

std::string urlPath(std::string_view url) {
    const std::string host = urlHost(url);
    std::size_t from = 0;
    // Skip the scheme first so that a host named like it ("http") is found in its place.
    const std::string scheme = asciiLower(url.substr(0, kHttps.size()));
    if (scheme.starts_with(kHttps)) {
        from = kHttps.size();
    } else if (scheme.starts_with(kHttp)) {
        from = kHttp.size();
    }
    const std::size_t hostAt = findText(url, host, from, true);
    if (hostAt == std::string_view::npos) {
        return "/";
    }
    const std::size_t slash = url.find('/', hostAt);
    if (slash == std::string_view::npos) {
        return "/";
    }
    return std::string(url.substr(slash));
}

}  // namespace tarnelo
