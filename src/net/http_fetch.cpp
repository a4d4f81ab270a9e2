#include "net/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "net/cookies.h"
#include "net/text.h"
#include "net/text_between.h"
#include "net/url.h"

namespace tarnelo {
namespace {

constexpr long kMaxRedirects = 10;
// One response's header block; a server that never ends its headers is cut off here.
constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

// libcurl's process-wide state: its global initialisation, done once; the one cookie
// store that serves every request that does not bring cookies of its own (shared between
// threads under a lock); and the easy handles requests run on.
//
// A handle keeps its open connections, so a thread's next request to the same host reuses
// one. A handle serves one request at a time and goes back to the thread that used it last,
// so connections are never shared between threads running at the same time. Handles are
// pooled rather than held in thread-local objects: a thread that ends leaves its handle to
// the next thread, and no thread-local destructor is needed (mingw's emulated TLS frees the
// storage before such destructors run).
class CurlRuntime {
public:
    static CurlRuntime& instance() {
        // Never destroyed: requests may still run on other threads while the process ends.
        static CurlRuntime* const runtime = new CurlRuntime();
        return *runtime;
    }

    CURLSH* cookieShare() const { return cookies_; }

    struct PooledHandle {
        CURL* handle = nullptr;
        std::thread::id lastUser;
        bool busy = false;
    };

    // A handle for the calling thread: the one it used last when that is free, else any
    // free one, else a new one. nullptr when libcurl cannot make one.
    PooledHandle* acquire() {
        const std::thread::id self = std::this_thread::get_id();
        std::lock_guard lock(poolMutex_);
        PooledHandle* chosen = nullptr;
        for (PooledHandle& entry : pool_) {
            if (entry.busy) {
                continue;
            }
            if (entry.lastUser == self) {
                chosen = &entry;
                break;
            }
            if (chosen == nullptr) {
                chosen = &entry;
            }
        }
        if (chosen == nullptr) {
            CURL* handle = curl_easy_init();
            if (handle == nullptr) {
                return nullptr;
            }
            chosen = &pool_.emplace_back(PooledHandle{handle, self, false});
        }
        chosen->busy = true;
        chosen->lastUser = self;
        return chosen;
    }

    void release(PooledHandle* entry) {
        std::lock_guard lock(poolMutex_);
        entry->busy = false;
    }

private:
    CurlRuntime() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
#ifndef _WIN32
        // A peer that closes a connection must not end the program; libcurl's own signal
        // handling is off (CURLOPT_NOSIGNAL), so this is done once here.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        cookies_ = curl_share_init();
        curl_share_setopt(cookies_, CURLSHOPT_LOCKFUNC, &CurlRuntime::lock);
        curl_share_setopt(cookies_, CURLSHOPT_UNLOCKFUNC, &CurlRuntime::unlock);
        curl_share_setopt(cookies_, CURLSHOPT_USERDATA, this);
        curl_share_setopt(cookies_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }

    // Recursive as a precaution: a thread that asks again for a lock it holds goes on.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<CurlRuntime*>(self)->mutexes_.at(data).lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<CurlRuntime*>(self)->mutexes_.at(data).unlock();
    }

    std::array<std::recursive_mutex, CURL_LOCK_DATA_LAST> mutexes_;
    CURLSH* cookies_ = nullptr;
    std::mutex poolMutex_;
    std::deque<PooledHandle> pool_;  // a deque keeps entries in place as it grows
};

// Borrows the calling thread's handle for one request, with every option at its default: a
// new handle has them so, and a handle goes back to the pool only after a reset (which
// keeps its open connections).
class BorrowedHandle {
public:
    BorrowedHandle() : entry_(CurlRuntime::instance().acquire()) {}
    ~BorrowedHandle() {
        if (entry_ != nullptr) {
            CURL* handle = entry_->handle;
            if (cookieFileSet_) {
                // The reset would drop the cookie-file list without freeing it; clearing it
                // frees it. Detached from the share first, so no shared cookie goes with it.
                curl_easy_setopt(handle, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
                curl_easy_setopt(handle, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
            }
            // Every option back at its default, and no pointer into this request's buffers.
            curl_easy_reset(handle);
            CurlRuntime::instance().release(entry_);
        }
    }
    BorrowedHandle(const BorrowedHandle&) = delete;
    BorrowedHandle& operator=(const BorrowedHandle&) = delete;

    CURL* get() const { return entry_ != nullptr ? entry_->handle : nullptr; }

    // Switches the cookie engine on for this request (it then uses the shared store).
    void switchCookieEngineOn() {
        curl_easy_setopt(entry_->handle, CURLOPT_COOKIEFILE, "");
        cookieFileSet_ = true;
    }

private:
    CurlRuntime::PooledHandle* entry_;
    bool cookieFileSet_ = false;
};

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What arrives while one request runs, redirects included.
struct Exchange {
    std::size_t maxBodyBytes = 0;
    bool bodyTooLarge = false;
    bool headerTooLarge = false;
    std::string body;          // of the response being received
    std::string currentBlock;  // header lines of the response being received
    std::string finalHeaders;  // the last complete header block (1xx interim answers aside)
    long completeBlocks = 0;
};

// A request body handed out in pieces, for the HEAD that carries one.
struct BodySource {
    std::string_view bytes;
    std::size_t sent = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto& source = *static_cast<BodySource*>(user);
    const std::size_t length = std::min(size * count, source.bytes.size() - source.sent);
    source.bytes.copy(buffer, length, source.sent);
    source.sent += length;
    return length;
}

// Called when a redirect or a retry sends the body again.
int rewindBody(void* user, curl_off_t offset, int origin) {
    auto& source = *static_cast<BodySource*>(user);
    if (origin != SEEK_SET || offset < 0 ||
        static_cast<std::size_t>(offset) > source.bytes.size()) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    source.sent = static_cast<std::size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

bool isBlankLine(std::string_view line) {
    return line == "\r\n" || line == "\n";
}

int statusCode(std::string_view statusLine) {
    const std::size_t space = statusLine.find(' ');
    if (space == std::string_view::npos || space + 4 > statusLine.size()) {
        return 0;
    }
    int code = 0;
    for (char c : statusLine.substr(space + 1, 3)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        code = code * 10 + (c - '0');
    }
    return code;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after an interim answer or a redirect); what came before
        // belongs to an earlier response.
        exchange.currentBlock.clear();
        exchange.body.clear();
    }
    if (exchange.currentBlock.size() + line.size() > kMaxHeaderBytes) {
        exchange.headerTooLarge = true;
        return 0;  // aborts the transfer
    }
    exchange.currentBlock.append(line);
    if (isBlankLine(line)) {
        const int code = statusCode(exchange.currentBlock);
        if (code < 100 || code >= 200) {
            exchange.finalHeaders = exchange.currentBlock;
            ++exchange.completeBlocks;
        }
    }
    return line.size();
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::size_t length = size * count;
    if (exchange.body.size() + length > exchange.maxBodyBytes) {
        exchange.bodyTooLarge = true;
        return 0;  // aborts the transfer; the answer counts as empty
    }
    exchange.body.append(data, length);
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel->load() ? 1 : 0;  // non-zero aborts the transfer
}

// The agent string: the value of a "User-Agent:" line among the extra headers, else ours.
std::string agentString(std::string_view extraHeaders) {
    constexpr std::string_view kName = "User-Agent:";
    const std::size_t at = findText(extraHeaders, kName, 0, true);
    if (at == std::string_view::npos) {
        return kDefaultAgent;
    }
    const std::size_t from = at + kName.size();
    const std::size_t end = extraHeaders.find("\r\n", from);
    return trimBlanks(extraHeaders.substr(from, end == std::string_view::npos ? end : end - from));
}

std::string composeHeaderBlock(const HttpRequest& request) {
    std::string block = request.extraHeaders;
    if (block.empty()) {
        block = "Accept: */*";
    } else if (block.find("Accept:") == std::string::npos) {
        block += "\r\nAccept: */*";
    }
    if (block.find("Referer:") == std::string::npos) {
        block += "\r\nReferer: " + request.url;
    }
    if (block.find("Accept-Language:") == std::string::npos) {
        block += "\r\nAccept-Language: zh-cn";
    }
    if (block.find("Content-Type:") == std::string::npos) {
        block += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (request.cookies && !request.cookies->empty()) {
        block += "\r\nCookie: " + *request.cookies;
    }
    return block;
}

bool hasHeader(std::string_view block, std::string_view nameWithColon) {
    for (std::size_t at = findText(block, nameWithColon, 0, true); at != std::string_view::npos;
         at = findText(block, nameWithColon, at + 1, true)) {
        if (at == 0 || (at >= 2 && block.substr(at - 2, 2) == "\r\n")) {
            return true;
        }
    }
    return false;
}

// libcurl adds only what HTTP/1.1 needs: Host and the body's length. A name without a
// value removes a header libcurl would add of its own: "Expect:" before large bodies,
// "Proxy-Connection:" towards a proxy, and "Accept-Encoding:", which libcurl would send
// because content decoding is on (compressed answers are decoded when a server sends them
// unasked, but none is asked for).
std::unique_ptr<curl_slist, HeaderListDeleter> headerList(const std::string& block, bool viaProxy) {
    constexpr std::string_view kExpect = "expect:";
    curl_slist* list = nullptr;
    bool hasExpect = false;
    std::string line;  // one buffer for every line: libcurl copies each
    std::size_t pos = 0;
    while (pos <= block.size()) {
        std::size_t end = block.find("\r\n", pos);
        if (end == std::string::npos) {
            end = block.size();
        }
        line.assign(block, pos, end - pos);
        if (!line.empty()) {
            const std::string_view name = std::string_view(line).substr(0, kExpect.size());
            hasExpect = hasExpect || findText(name, kExpect, 0, true) == 0;
            list = curl_slist_append(list, line.c_str());
        }
        pos = end + 2;
    }
    if (!hasExpect) {
        list = curl_slist_append(list, "Expect:");
    }
    if (viaProxy) {
        list = curl_slist_append(list, "Proxy-Connection:");
    }
    if (!hasHeader(block, "Accept-Encoding:")) {
        list = curl_slist_append(list, "Accept-Encoding:");
    }
    return std::unique_ptr<curl_slist, HeaderListDeleter>(list);
}

bool hasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Bytes libcurl's address parser would refuse (controls, space, non-ASCII) go out
// percent-encoded; everything else, the caller's own escapes included, stays as written.
std::string escapeForWire(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            result.push_back('%');
            result.push_back(kHex[byte >> 4]);
            result.push_back(kHex[byte & 0x0F]);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

long asMilliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(std::max<std::chrono::milliseconds::rep>(duration.count(), 1));
}

// The error kind of a finished transfer.
HttpErrorKind errorKindOf(CURLcode result, const Exchange& exchange, long status,
                          const HttpRequest& request, bool reachedHeaders) {
    switch (result) {
        case CURLE_OK:
            return status >= 400 ? HttpErrorKind::HttpStatus : HttpErrorKind::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpErrorKind::CouldNotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::TimedOut;
        case CURLE_ABORTED_BY_CALLBACK:
            return request.cancel != nullptr && request.cancel->load() ? HttpErrorKind::Cancelled
                                                                       : HttpErrorKind::Other;
        case CURLE_TOO_MANY_REDIRECTS:
            return HttpErrorKind::TooManyRedirects;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Requests go out as http or https only, so this is a redirect to anything else.
            return HttpErrorKind::RedirectRefused;
        case CURLE_OUT_OF_MEMORY:
            // libcurl refuses a single header line over its own limit (100 KB) this way.
            return !reachedHeaders && !exchange.currentBlock.empty() ? HttpErrorKind::HeaderTooLarge
                                                                     : HttpErrorKind::Other;
        default:
            if (exchange.headerTooLarge) {
                return HttpErrorKind::HeaderTooLarge;
            }
            return exchange.bodyTooLarge ? HttpErrorKind::BodyTooLarge : HttpErrorKind::Other;
    }
}

HttpResponse failedBeforeSending(std::string text) {
    HttpResponse response;
    response.error = HttpErrorKind::Other;
    response.errorText = std::move(text);
    return response;
}

}  // namespace

HttpResponse httpFetch(const HttpRequest& request) {
    const bool https = isHttpsUrl(request.url);
    const std::string host = urlHost(request.url);
    const int port = urlPort(request.url);
    // A line break in the address or the cookies would smuggle header lines into the request.
    if (host.empty() || port <= 0 || hasLineBreakOrNul(request.url) ||
        (request.cookies && hasLineBreakOrNul(*request.cookies))) {
        return failedBeforeSending("unusable address or cookies");
    }
    if (request.cancel != nullptr && request.cancel->load()) {
        HttpResponse response;
        response.error = HttpErrorKind::Cancelled;
        response.errorText = "cancelled";
        return response;
    }
    const std::string address = std::string(https ? "https://" : "http://") + host + ":" +
                                std::to_string(port) + escapeForWire(urlPath(request.url));

    // Everything the handle is given a pointer to lives longer than the borrowed handle,
    // which is reset (dropping those pointers) when it goes back to the pool.
    const std::string& body = request.postBytes.empty() ? request.postText : request.postBytes;
    const auto headers = headerList(composeHeaderBlock(request), !request.proxy.empty());
    const std::string agent = agentString(request.extraHeaders);
    const std::string proxy =
        request.proxy.empty() || request.proxy.find("://") != std::string::npos
            ? request.proxy
            : "http://" + request.proxy;
    Exchange exchange;
    exchange.maxBodyBytes = request.maxBodyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BodySource upload{body, 0};

    BorrowedHandle easy;
    if (easy.get() == nullptr) {
        return failedBeforeSending("libcurl could not make a handle");
    }
    CURL* curl = easy.get();

    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // A body a server compressed unasked (gzip, deflate) is decoded; "" names every
    // encoding libcurl knows. The Accept-Encoding header this would add is removed in the
    // header list, so no compression is asked for.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // A stopped request does not wait for a name lookup that hangs: its resolver thread is
    // left to end on its own.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    // An empty text means a direct connection, whatever the environment says.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, asMilliseconds(request.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, asMilliseconds(request.requestTimeout));

    if (!request.noRedirect) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        // A plain-HTTP address never follows a redirect to HTTPS, nor HTTPS one to HTTP.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http");
    }
    // The shared cookie store, or none at all for a request that brings its own cookies
    // (a reused handle may still be attached to the store from an earlier request).
    if (request.cookies) {
        curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(nullptr));
    } else {
        curl_easy_setopt(curl, CURLOPT_SHARE, CurlRuntime::instance().cookieShare());
        easy.switchCookieEngineOn();
    }

    if (request.method == HttpMethod::Post) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else if (request.method == HttpMethod::Head) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        if (!body.empty()) {
            // libcurl sends a HEAD body only as an upload; the answer still has no body.
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "HEAD");
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readBody);
            curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
            curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &rewindBody);
            curl_easy_setopt(curl, CURLOPT_SEEKDATA, &upload);
        }
    }

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBodyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    if (request.cancel) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.cancel);
    }

    const CURLcode result = curl_easy_perform(curl);

    HttpResponse response;
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    // The final response's headers arrived when there is one complete block more than
    // redirects followed; a redirect refused for its scheme leaves the redirect answer final.
    const bool reachedHeaders =
        exchange.completeBlocks > redirects ||
        (result == CURLE_UNSUPPORTED_PROTOCOL && exchange.completeBlocks > 0);
    long status = 0;
    if (reachedHeaders) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
    }
    response.error = errorKindOf(result, exchange, status, request, reachedHeaders);
    if (response.error == HttpErrorKind::HttpStatus) {
        response.errorText = "HTTP " + std::to_string(status);
    } else if (response.error != HttpErrorKind::None) {
        response.errorText = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
    }
    if (result == CURLE_OK) {
        response.body = std::move(exchange.body);
    }
    if (reachedHeaders) {
        response.headers = normalizeSetCookie(exchange.finalHeaders);
        response.requestCookies_ = request.cookies;
    }
    return response;
}

std::optional<std::string> HttpResponse::returnedCookies() const {
    if (!headers) {
        return std::nullopt;
    }
    std::string returned = cookiesFromHeaders(*headers);
    if (requestCookies_) {
        // Merging compacts the new cookies as well; they come back so.
        std::string merged = *requestCookies_;
        mergeCookies(merged, returned);
    }
    return returned;
}

std::optional<std::string> HttpResponse::cookies() const {
    if (!headers || !requestCookies_) {
        return std::nullopt;
    }
    std::string returned = cookiesFromHeaders(*headers);
    std::string merged = *requestCookies_;
    mergeCookies(merged, returned);
    return merged;
}

std::string httpGetText(const std::string& url) {
    HttpRequest request;
    request.url = url;
    std::string body = httpFetch(request).body;
    return body.substr(0, body.find('\0'));
}

}  // namespace tarnelo
