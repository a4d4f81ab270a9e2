#pragma once
// The one routine that talks HTTP: one request, one response. What it keeps between
// calls: the process-wide cookie store, and per thread a libcurl handle whose open
// connections the thread's next requests reuse.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace tarnelo {

inline constexpr std::chrono::milliseconds kHttpConnectTimeout{10'000};
inline constexpr std::chrono::milliseconds kHttpRequestTimeout{60'000};
inline constexpr std::size_t kHttpMaxBodyBytes = 16 * 1024 * 1024;

inline constexpr const char* kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

enum class HttpMethod { Get, Post, Head };

// Why a request gave no usable answer.
enum class HttpErrorKind {
    None,
    CouldNotConnect,   // refused, unreachable, name not resolved
    TimedOut,          // connect or overall time-out
    HttpStatus,        // the server answered with a status >= 400
    BodyTooLarge,      // the body passed the request's cap
    Cancelled,         // the request's cancel flag was set
    TooManyRedirects,  // redirects went on past the limit (a loop, as a rule)
    RedirectRefused,   // a redirect pointed to another scheme (HTTP to HTTPS or back)
    HeaderTooLarge,    // a response header line or block passed the limit
    Other,             // anything else, e.g. the connection closed mid-answer
};

struct HttpRequest {
    std::string url;  // scheme optional (plain HTTP when absent)
    HttpMethod method = HttpMethod::Get;
    std::string postText;                // body for POST/HEAD when postBytes is empty
    std::optional<std::string> cookies;  // supplied (even empty): own cookies, store off
    std::string extraHeaders;            // header lines joined by "\r\n", no final break
    bool noRedirect = false;
    std::string postBytes;  // body bytes; wins over postText
    std::string proxy;      // "host:port"; empty means direct

    // Limits; tests inject short ones.
    std::chrono::milliseconds connectTimeout = kHttpConnectTimeout;
    std::chrono::milliseconds requestTimeout = kHttpRequestTimeout;
    std::size_t maxBodyBytes = kHttpMaxBodyBytes;

    // When set, the request gives up (error Cancelled) soon after the flag turns true, so a
    // program that is closing need not wait out a slow server.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
    // The body as received (an error page's too; decoded when the server compressed it
    // with gzip or deflate although no compression was asked for); empty when no request could be
    // made, when a limit was hit, or when the transfer failed.
    std::string body;
    HttpErrorKind error = HttpErrorKind::None;
    int status = 0;         // HTTP status of the final answer; 0 when none came
    std::string errorText;  // libcurl's description of the failure; empty without error

    bool ok() const { return error == HttpErrorKind::None; }

    // The header block, and the cookies read from it, exist only when the exchange got as
    // far as the response headers.
    std::optional<std::string> headers;  // raw block, "Set-Cookie" normalised

    // The cookies are read from the header block when asked for, not on every answer.
    // Those the answer sets: "a=1; b=2" ("a=1;b=2", compacted, when the request supplied
    // cookies).
    std::optional<std::string> returnedCookies() const;
    // The request's own cookies merged with the answer's; only when the request supplied
    // cookies (even none).
    std::optional<std::string> cookies() const;

private:
    friend HttpResponse httpFetch(const HttpRequest& request);
    std::optional<std::string> requestCookies_;  // the request's own cookies, when it had some
};

HttpResponse httpFetch(const HttpRequest& request);

// A plain GET; the body taken as text up to the first NUL (an error page's body too).
std::string httpGetText(const std::string& url);

}  // namespace tarnelo
