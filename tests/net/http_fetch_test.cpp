/*
 * Tests httpFetch against a LoopbackServer that records each raw request and gives back a scripted
 * Reply. The wire tests compare the exact bytes of the request line and header block, which
 * helpers cut out of the raw text at CRLF boundaries. The response tests check the header block,
 * cookies, the shared cookie store and compressed bodies. The failure, redirect and concurrency
 * tests check error kinds, empty outputs, limits, cancelling and threads that do not mix up their
 * answers.
 */
#include "net/http_fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_server.h"
#include "wait_until.h"

namespace tarnelo {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::httpAnswer;
using testing::LoopbackServer;
using ::testing::Not;
using testing::Reply;
using ::testing::StartsWith;
using testing::unusedPort;
using testing::waitUntil;

// The agent line sent whenever the caller gives no User-Agent of its own.
const std::string kAgentLine = std::string("User-Agent: ") + kDefaultAgent;
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";

// The request line of a raw request.
std::string requestLine(const std::string& raw) {
    // Without a CRLF, find gives npos and substr returns the whole text.
    return raw.substr(0, raw.find("\r\n"));
}

// The header lines of a raw request, in order, without the request line.
std::vector<std::string> headerLines(const std::string& raw) {
    std::vector<std::string> lines;
    // Starts after the request line; the loop ends at the empty line that closes the header block
    // (end == pos), so body text is never taken as a header.
    std::size_t pos = raw.find("\r\n") + 2;
    while (true) {
        const std::size_t end = raw.find("\r\n", pos);
        if (end == std::string::npos || end == pos) {
            return lines;
        }
        lines.push_back(raw.substr(pos, end - pos));
        pos = end + 2;
    }
}

// `text` compressed by zlib with the given window bits (31 gzip, 15 zlib, -15 raw deflate).
std::string compressed(const std::string& text, int windowBits) {
    // Zero-initialised so that zlib uses its default allocator.
    z_stream stream{};
    EXPECT_EQ(
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    // deflateBound gives the worst-case compressed size, plus 32 bytes of slack, so that one
    // Z_FINISH call can write the whole stream.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END confirms the single call finished the stream, and total_out then holds its
    // exact length.
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A GET of url with every other setting at its default.
HttpRequest requestFor(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// A POST with no body; the first wire test shows it going out with Content-Length: 0.
HttpRequest postTo(std::string url) {
    HttpRequest request = requestFor(std::move(url));
    request.method = HttpMethod::Post;
    return request;
}

std::string requestBody(const std::string& raw) {
    // The body follows the first blank line; a request without a body gives "".
    return raw.substr(raw.find("\r\n\r\n") + 4);
}

std::string hostLine(const LoopbackServer& server) {
    // The Host line libcurl writes for the loopback URLs that server.url builds.
    return "Host: 127.0.0.1:" + std::to_string(server.port());
}

LoopbackServer answeringWith(std::string answer) {
    // The answer is captured by value, so the server keeps its own copy and gives the same reply
    // to every request.
    return LoopbackServer([answer](const std::string&) { return Reply{answer}; });
}

// What an exchange that never reached the response headers gives back.
void expectNoAnswer(const HttpResponse& response) {
    // Every output is empty or nullopt, including cookies() when the request carried cookies of
    // its own, as the failure tests' requests do.
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(response.headers, std::nullopt);
    EXPECT_EQ(response.returnedCookies(), std::nullopt);
    EXPECT_EQ(response.cookies(), std::nullopt);
}

// The system's own requests go out as exactly these bytes: libcurl adds Host (and the
// length of a POST body), the agent string, and nothing else.
TEST(HttpFetchWire, GetAndEmptyPostCarryExactlyTheComposedBlock) {
    // One server answers both requests; its log keeps them in the order they were sent.
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", "ok"));
    const std::string detailUrl = server.url("/queryDetail.php?com=yuantong&nu=YT123");
    const std::string autoUrl = server.url("/autonumber/auto?num=YT123");

    EXPECT_EQ(httpFetch(requestFor(detailUrl)).body, "ok");
    EXPECT_EQ(httpFetch(postTo(autoUrl)).body, "ok");

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The order is Host, User-Agent, Accept, Referer, Accept-Language, Content-Type; the Referer
    // is the full URL of the request itself.
    EXPECT_EQ(requests[0], "GET /queryDetail.php?com=yuantong&nu=YT123 HTTP/1.1\r\n" +
                               hostLine(server) + "\r\n" + kAgentLine +
                               "\r\n"
                               "Accept: */*\r\n"
                               "Referer: " +
                               detailUrl +
                               "\r\n"
                               "Accept-Language: zh-cn\r\n" +
                               kFormType + "\r\n\r\n");
    // A POST without a body differs from the GET only in its verb, its target and the final
    // Content-Length: 0.
    EXPECT_EQ(requests[1], "POST /autonumber/auto?num=YT123 HTTP/1.1\r\n" + hostLine(server) +
                               "\r\n" + kAgentLine +
                               "\r\n"
                               "Accept: */*\r\n"
                               "Referer: " +
                               autoUrl +
                               "\r\n"
                               "Accept-Language: zh-cn\r\n" +
                               kFormType +
                               "\r\n"
                               "Content-Length: 0\r\n\r\n");
}

TEST(HttpFetchWire, EachMethodSendsItsVerb) {
    struct Case {
        HttpMethod method;
        std::string verb;
    };
    const std::vector<Case> cases = {
        {HttpMethod::Get, "GET"}, {HttpMethod::Post, "POST"}, {HttpMethod::Head, "HEAD"}};
    // An empty body, so that the HEAD request has no body length to wait for.
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", ""));
    for (const Case& c : cases) {
        HttpRequest request = requestFor(server.url("/m"));
        request.method = c.method;
        httpFetch(request);
    }
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Requests are sent one after the other, so index i of the log belongs to case i.
        EXPECT_EQ(requestLine(requests[i]), cases[i].verb + " /m HTTP/1.1");
    }
}

// Extra headers come first; Accept, Referer, Accept-Language and Content-Type are added
// when the block lacks them (names compared in their exact letter case), Cookie when the
// caller's cookies are not empty.
TEST(HttpFetchWire, HeaderBlockIsComposedFromTheExtraHeaders) {
    struct Case {
        std::string name;
        std::string extraHeaders;
        std::optional<std::string> cookies;
        // The User-Agent check ignores letter case (the second case's own line replaces the
        // default agent, spaces kept), while Accept is matched only in its exact case (the fourth
        // case still gets a default Accept).
        std::vector<std::string> expected;  // after Host; "REFERER" stands for the Referer line
    };
    // Caller cookies become the last line, and an empty cookie string sends no Cookie line at all.
    const std::vector<Case> cases = {
        {"own Accept kept",
         "Accept: text/html",
         std::nullopt,
         {kAgentLine, "Accept: text/html", "REFERER", "Accept-Language: zh-cn", kFormType}},
        {"agent line in lower case is the one agent sent",
         "user-agent:  Foo/1.0 \r\nX-Trace: 7",
         std::nullopt,
         {"user-agent:  Foo/1.0 ", "X-Trace: 7", "Accept: */*", "REFERER", "Accept-Language: zh-cn",
          kFormType}},
        {"all four given, nothing added",
         "Accept: a/b\r\nReferer: http://elsewhere/\r\nAccept-Language: en\r\nContent-Type: "
         "text/plain",
         std::nullopt,
         {kAgentLine, "Accept: a/b", "Referer: http://elsewhere/", "Accept-Language: en",
          "Content-Type: text/plain"}},
        {"lower-case accept does not count as Accept",
         "accept: text/html",
         std::nullopt,
         {kAgentLine, "accept: text/html", "Accept: */*", "REFERER", "Accept-Language: zh-cn",
          kFormType}},
        {"caller's cookies go last",
         "",
         "a=1; b=2",
         {kAgentLine, "Accept: */*", "REFERER", "Accept-Language: zh-cn", kFormType,
          "Cookie: a=1; b=2"}},
        {"caller's own Expect line, in any letter case, goes out as given",
         "eXpect: later",
         std::nullopt,
         {kAgentLine, "eXpect: later", "Accept: */*", "REFERER", "Accept-Language: zh-cn",
          kFormType}},
        {"empty caller cookies send no Cookie line",
         "",
         "",
         {kAgentLine, "Accept: */*", "REFERER", "Accept-Language: zh-cn", kFormType}},
    };
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", ""));
    const std::string url = server.url("/h?x=1");
    for (const Case& c : cases) {
        HttpRequest request = requestFor(url);
        request.cookies = c.cookies;
        request.extraHeaders = c.extraHeaders;
        httpFetch(request);
    }
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Host always comes first, before any extra header.
        std::vector<std::string> expected = {hostLine(server)};
        for (const std::string& line : cases[i].expected) {
            expected.push_back(line == "REFERER" ? "Referer: " + url : line);
        }
        // ElementsAreArray checks both the order and the number of lines, so no line may be added
        // or dropped.
        EXPECT_THAT(headerLines(requests[i]), ElementsAreArray(expected)) << cases[i].name;
    }
}

// The address decides host, port and request target; the Referer is the address as given.
TEST(HttpFetchWire, AddressIsSplitIntoConnectionAndRequestTarget) {
    struct Case {
        std::string address;  // "@" stands for 127.0.0.1:PORT
        std::string requestLine;
    };
    // A scheme-less address is taken as http, an upper-case scheme is accepted, and an empty path
    // becomes "/"; path letter case is kept, non-ASCII characters and the space are
    // percent-encoded, and the quotes stay as they are.
    const std::vector<Case> cases = {
        {"@/a?b=1", "GET /a?b=1 HTTP/1.1"},
        {"HTTP://@", "GET / HTTP/1.1"},
        {"http://@/Mixed/Case?Q=A%20B", "GET /Mixed/Case?Q=A%20B HTTP/1.1"},
        {"http://@/查 询?x=\"1\"", "GET /%E6%9F%A5%20%E8%AF%A2?x=\"1\" HTTP/1.1"},
    };
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", "ok"));
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    for (const Case& c : cases) {
        std::string address = c.address;
        // Only the first '@' is replaced, and each case has just one.
        address.replace(address.find('@'), 1, authority);
        EXPECT_EQ(httpFetch(requestFor(address)).body, "ok") << address;
        const std::string raw = server.requests().back();
        EXPECT_EQ(requestLine(raw), c.requestLine);
        // The Referer carries the address as the caller wrote it, before any encoding or scheme is
        // added.
        EXPECT_THAT(raw, HasSubstr("\r\nReferer: " + address + "\r\n"));
    }
}

// POST and HEAD send postBytes, else postText, as they are; a HEAD answer has no body to wait for.
TEST(HttpFetchWire, BodiesGoOutAsGiven) {
    struct Case {
        HttpMethod method;
        std::string postText;
        std::string postBytes;
        std::string expectedLine;
        std::string expectedBody;
    };
    // A zero byte and a '%' check that the bytes go out neither cut short nor URL-encoded; the
    // length is given because the literal holds a NUL.
    const std::string binary("raw\0bytes%", 10);
    // postBytes wins over postText when both are set, HEAD sends its text like POST does, and GET
    // sends no body although postText is set.
    const std::vector<Case> cases = {
        {HttpMethod::Post, "a=1&b=%E4", "", "POST /b HTTP/1.1", "a=1&b=%E4"},
        {HttpMethod::Post, "ignored", binary, "POST /b HTTP/1.1", binary},
        {HttpMethod::Head, "x=1", "", "HEAD /b HTTP/1.1", "x=1"},
        {HttpMethod::Get, "not sent", "", "GET /b HTTP/1.1", ""},
    };
    // The HEAD answer announces a body it does not send, as HEAD answers do.
    LoopbackServer server([](const std::string& raw) {
        // If the fetch waited for the 50 announced bytes it would run into the 5 s time-out and
        // fail.
        return Reply{raw.starts_with("HEAD") ? "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"
                                             : httpAnswer("HTTP/1.1 200 OK", "", "done")};
    });
    for (const Case& c : cases) {
        HttpRequest request = requestFor(server.url("/b"));
        request.method = c.method;
        request.postText = c.postText;
        request.postBytes = c.postBytes;
        request.requestTimeout = 5s;
        const HttpResponse response = httpFetch(request);
        const std::string raw = server.requests().back();
        EXPECT_EQ(requestLine(raw), c.expectedLine);
        EXPECT_EQ(requestBody(raw), c.expectedBody) << c.expectedLine;
        // Whenever a body is sent, its length is announced exactly.
        if (!c.expectedBody.empty()) {
            EXPECT_THAT(
                headerLines(raw),
                ::testing::Contains("Content-Length: " + std::to_string(c.expectedBody.size())));
        }
        // No Expect line goes out, so the server is never asked to confirm before the body is
        // sent.
        EXPECT_THAT(headerLines(raw), Not(::testing::Contains(StartsWith("Expect"))));
        EXPECT_EQ(response.body, c.method == HttpMethod::Head ? "" : "done");
        EXPECT_TRUE(response.headers.has_value());
    }
}

// With a proxy the request goes to the proxy in absolute form; the target host is never
// contacted (nor resolved) by us. An IPv6 literal reaches the wire with its brackets.
TEST(HttpFetchWire, ProxyReceivesTheAbsoluteAddress) {
    struct Case {
        std::string address;
        std::string target;  // the request target and the Host value the proxy sees
        std::string host;
    };
    const std::vector<Case> cases = {
        {"http://tracking.invalid/queryDetail.php?nu=1",
         "http://tracking.invalid/queryDetail.php?nu=1", "tracking.invalid"},
        {"http://[::1]:18080/queryDetail.php?nu=2", "http://[::1]:18080/queryDetail.php?nu=2",
         "[::1]:18080"},
        {"[::1]/x", "http://[::1]/x", "[::1]"},
    };
    LoopbackServer proxy = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", "via proxy"));
    for (const Case& c : cases) {
        HttpRequest request = requestFor(c.address);
        // The proxy is given as host:port without a scheme.
        request.proxy = "127.0.0.1:" + std::to_string(proxy.port());
        const HttpResponse response = httpFetch(request);
        EXPECT_EQ(response.body, "via proxy") << c.address << ": " << response.errorText;
        ASSERT_FALSE(proxy.requests().empty()) << c.address;
        const std::string raw = proxy.requests().back();
        EXPECT_EQ(requestLine(raw), "GET " + c.target + " HTTP/1.1");
        EXPECT_THAT(
            headerLines(raw),
            ElementsAreArray({"Host: " + c.host, kAgentLine, std::string("Accept: */*"),
                              "Referer: " + c.address, std::string("Accept-Language: zh-cn"),
                              std::string(kFormType)}));
    }
    // Exactly one request reached the proxy for each case.
    EXPECT_EQ(proxy.requests().size(), cases.size());
}

// The header block comes back as received with "Set-Cookie" in one spelling; the cookies it
// sets come back without attributes, and merged into the caller's when it brought some.
TEST(HttpFetchResponse, HeadersAndCookiesOfTheAnswer) {
    struct Case {
        std::string name;
        std::string answerHeaders;
        std::optional<std::string> callerCookies;
        std::string returnedCookies;
        std::optional<std::string> mergedCookies;
    };
    // returnedCookies joins the name=value pairs with ";" and no spaces, keeping duplicates and
    // trimming the spaces around "=". cookies() is nullopt when the caller brought none; otherwise
    // it merges: a is replaced by 5, c is kept, and b, which expires in the past, is left out.
    const std::vector<Case> cases = {
        {"no cookies", "Content-Type: text/html\r\n", std::nullopt, "", std::nullopt},
        {"any letter case, attributes dropped",
         "SET-COOKIE: a=1; Path=/answer; HttpOnly\r\nset-cookie: b=2\r\n", std::nullopt, "a=1; b=2",
         std::nullopt},
        {"empty caller cookies take the answer's, compacted and deduplicated",
         "Set-Cookie: a=1; Path=/\r\nSet-Cookie: a=1\r\nSet-Cookie: b = 2\r\n", "", "a=1;a=1;b=2",
         "a=1; b=2"},
        {"merge replaces, keeps and deletes",
         "Set-Cookie: a=5\r\nSet-Cookie: b=deleted; expires=Thu, 01-Jan-1970 00:00:01 GMT\r\n",
         "a=1; c=3", "a=5;b=deleted", "a=5; c=3"},
    };
    for (const Case& c : cases) {
        // A new server for each case, since each answer has its own headers.
        LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", c.answerHeaders, "x"));
        // Under /answer, so that what the shared cookie store keeps stays out of other tests.
        HttpRequest request = requestFor(server.url("/answer/cookies"));
        request.cookies = c.callerCookies;
        const HttpResponse response = httpFetch(request);
        ASSERT_TRUE(response.headers.has_value()) << c.name;
        // The block keeps the status line and the closing blank line, and no Set-Cookie name is
        // left in the upper-case or lower-case spelling.
        EXPECT_THAT(*response.headers, StartsWith("HTTP/1.1 200 OK\r\n")) << c.name;
        EXPECT_THAT(*response.headers, ::testing::EndsWith("\r\n\r\n")) << c.name;
        EXPECT_THAT(*response.headers, Not(HasSubstr("SET-COOKIE"))) << c.name;
        EXPECT_THAT(*response.headers, Not(HasSubstr("set-cookie"))) << c.name;
        EXPECT_EQ(response.returnedCookies(), c.returnedCookies) << c.name;
        EXPECT_EQ(response.cookies(), c.mergedCookies) << c.name;
    }
}

// A server that compresses its answers unasked (nginx with gzip forced, say): the body
// comes back decoded, and the request goes out byte for byte as one to a plain server, so
// no compression is asked for.
TEST(HttpFetchResponse, CompressedAnswersSentUnaskedAreDecoded) {
    struct Case {
        std::string name;
        std::string encoding;
        int windowBits;  // zlib: 31 gzip, 15 zlib-wrapped deflate, -15 raw deflate
    };
    // The page has non-ASCII text and 5000 repeated bytes, so that compression surely changes it,
    // which ASSERT_NE below checks.
    const std::string page = "<li>2026-05-01 08:00:00 已揽收</li>" + std::string(5000, 'p');
    LoopbackServer plain = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", page));
    const HttpResponse plainResponse = httpFetch(requestFor(plain.url("/page")));
    ASSERT_EQ(plainResponse.body, page);
    // The plain server's request is the reference that each compressed case must match.
    const std::vector<std::string> plainHeaders = headerLines(plain.requests().at(0));

    for (const Case& c : std::vector<Case>{
             {"gzip", "gzip", 31}, {"deflate", "deflate", 15}, {"raw deflate", "deflate", -15}}) {
        const std::string packed = compressed(page, c.windowBits);
        ASSERT_NE(packed, page);
        LoopbackServer server = answeringWith(
            httpAnswer("HTTP/1.1 200 OK", "Content-Encoding: " + c.encoding + "\r\n", packed));
        const HttpResponse response = httpFetch(requestFor(server.url("/page")));
        EXPECT_TRUE(response.ok()) << c.name << ": " << response.errorText;
        EXPECT_EQ(response.body, page) << c.name;
        ASSERT_EQ(server.requests().size(), 1u);
        // The same lines as to the plain server, but for the port.
        std::vector<std::string> headers = headerLines(server.requests()[0]);
        for (std::string& line : headers) {
            // Only the port differs between servers, and it appears only in the Host line;
            // swapping in the plain server's port lets the two lists be compared whole.
            const std::string port = std::to_string(server.port());
            if (const std::size_t at = line.find(port); at != std::string::npos) {
                line.replace(at, port.size(), std::to_string(plain.port()));
            }
        }
        EXPECT_EQ(headers, plainHeaders) << c.name;
    }
    // No Accept-Encoding goes to the plain server, and since every compressed case sent the same
    // lines, none went to those servers either.
    for (const std::string& line : plainHeaders) {
        EXPECT_THAT(line, Not(StartsWith("Accept-Encoding")));
    }
}

TEST(HttpFetchResponse, ErrorPagesAndZeroBytesComeBackAsTheyAre) {
    // A zero byte in the middle; the length is given so that the literal is not cut at the NUL.
    const std::string page("not\0here", 8);
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 404 Not Found", "", page));
    const HttpResponse response = httpFetch(requestFor(server.url("/missing")));
    EXPECT_EQ(response.body, page);
    ASSERT_TRUE(response.headers.has_value());
    EXPECT_THAT(*response.headers, StartsWith("HTTP/1.1 404 Not Found\r\n"));
    // The text variant stops at the first zero byte.
    EXPECT_EQ(httpGetText(server.url("/missing")), "not");
}

// Without cookies of its own a request uses the process-wide store, which keeps what
// answers set; a request that brings cookies (even none) neither reads nor fills it.
TEST(HttpFetchResponse, CookieStoreServesOnlyRequestsWithoutOwnCookies) {
    // Both setting answers use Path=/jar, so anything the store keeps is sent with the later /jar
    // requests.
    LoopbackServer server([](const std::string& raw) {
        if (requestLine(raw).starts_with("GET /jar/set ")) {
            return Reply{httpAnswer("HTTP/1.1 200 OK", "Set-Cookie: sid=42; Path=/jar\r\n", "")};
        }
        if (requestLine(raw).starts_with("GET /jar/own ")) {
            return Reply{httpAnswer("HTTP/1.1 200 OK", "Set-Cookie: own=1; Path=/jar\r\n", "")};
        }
        return Reply{httpAnswer("HTTP/1.1 200 OK", "", "")};
    });
    // The order matters: the first fetch fills the store with sid=42; the own-cookie request sends
    // only mine=7, and its answer's own=1 must not be stored; the plain request then gets sid=42
    // from the store; the empty-cookie request sends nothing.
    HttpRequest withOwnCookies = requestFor(server.url("/jar/own"));
    withOwnCookies.cookies = "mine=7";
    HttpRequest withNoCookies = requestFor(server.url("/jar/next"));
    withNoCookies.cookies = "";
    httpFetch(requestFor(server.url("/jar/set")));
    httpFetch(withOwnCookies);
    httpFetch(requestFor(server.url("/jar/next")));
    httpFetch(withNoCookies);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_THAT(headerLines(requests[1]), ::testing::Contains("Cookie: mine=7"));
    EXPECT_THAT(headerLines(requests[2]), ::testing::Contains("Cookie: sid=42"));
    // No own=1 here shows that the own-cookie request's answer left the store untouched.
    EXPECT_THAT(requests[2], Not(HasSubstr("own=1")));
    // An empty cookie string still counts as the caller's own cookies, so the store is not read.
    EXPECT_THAT(requests[3], Not(HasSubstr("Cookie")));
}

TEST(HttpFetchFailure, NoAnswerGivesEmptyBodyAndNoOutputs) {
    // Nothing listens on the port.
    HttpRequest refused = requestFor("http://127.0.0.1:" + std::to_string(unusedPort()) + "/x");
    refused.cookies = "a=1";
    refused.connectTimeout = 2s;
    expectNoAnswer(httpFetch(refused));

    // The server accepts and reads but never answers.
    LoopbackServer silent([](const std::string&) { return Reply{"", true}; });
    HttpRequest unanswered = requestFor(silent.url("/x"));
    unanswered.cookies = "a=1";
    // Short, so that the silent server costs the test only 300 ms.
    unanswered.requestTimeout = 300ms;
    expectNoAnswer(httpFetch(unanswered));

    // An address that would smuggle a header line is not requested at all.
    LoopbackServer server = answeringWith(httpAnswer("HTTP/1.1 200 OK", "", "ok"));
    // A CR LF in the address would start a new header line; it must be refused before any
    // connection is made.
    expectNoAnswer(httpFetch(requestFor(server.url("/x\r\nX-Injected: 1"))));
    HttpRequest brokenCookies = requestFor(server.url("/x"));
    brokenCookies.cookies = "a=1\r\nX: 2";
    expectNoAnswer(httpFetch(brokenCookies));
    // A port out of range is no address either.
    expectNoAnswer(httpFetch(requestFor("http://127.0.0.1:99999/x")));
    // None of the refused requests reached the listening server.
    EXPECT_TRUE(server.requests().empty());
}

// A program that is closing sets the cancel flag; a request waiting on a silent server
// gives up well before its own time-out.
TEST(HttpFetchFailure, CancelFlagEndsAWaitingRequest) {
    LoopbackServer silent([](const std::string&) { return Reply{"", true}; });
    std::atomic<bool> cancel = false;
    HttpRequest request = requestFor(silent.url("/x"));
    request.cancel = &cancel;
    // The flag is set once the request has reached the server and waits for its answer.
    bool arrived = false;
    // Sets the flag only once the silent server has logged the request, so the cancel must end a
    // request that is already waiting for its answer.
    std::thread closer([&] {
        arrived = waitUntil([&silent] { return !silent.requests().empty(); });
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const HttpResponse response = httpFetch(request);
    const auto waited = std::chrono::steady_clock::now() - started;
    closer.join();
    EXPECT_TRUE(arrived) << "the request never reached the server";
    EXPECT_EQ(response.error, HttpErrorKind::Cancelled) << response.errorText;
    EXPECT_TRUE(response.body.empty());
    // No requestTimeout is set here; finishing in under half of kHttpRequestTimeout shows that the
    // flag, not a time-out, ended the wait.
    EXPECT_LT(waited, kHttpRequestTimeout / 2) << "the request waited for its time-out";
}

// A limit hit after the headers arrived: the body is empty, the headers are there.
TEST(HttpFetchFailure, LimitsEmptyTheBody) {
    struct Case {
        std::string name;
        Reply reply;
        std::size_t maxBodyBytes;
        std::string expectedBody;
    };
    const std::string kilobyte(1000, 'k');
    std::string longBody;
    // Counting numbers until the body passes 300000 bytes, so that it arrives in many reads.
    for (int i = 0; longBody.size() < 300'000; ++i) {
        longBody += std::to_string(i) + ",";
    }
    // The cap is inclusive: a body of exactly maxBodyBytes is kept, and one byte more empties it.
    // The Connection: close cases announce no length, so the cap must be checked while reading;
    // the last case announces 2000 bytes, sends 1000 and then stays silent until the 500 ms
    // time-out.
    const std::vector<Case> cases = {
        {"body exactly at the cap", {httpAnswer("HTTP/1.1 200 OK", "", kilobyte)}, 1000, kilobyte},
        // Bodies that arrive in many pieces: the cap counts all of them.
        {"long body exactly at the cap",
         {httpAnswer("HTTP/1.1 200 OK", "", longBody)},
         longBody.size(),
         longBody},
        {"long body one byte over the cap",
         {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + longBody},
         longBody.size() - 1,
         ""},
        {"announced body over the cap", {httpAnswer("HTTP/1.1 200 OK", "", kilobyte)}, 999, ""},
        {"body without length over the cap",
         {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kilobyte + kilobyte},
         1500,
         ""},
        {"body cut short, then silence",
         {"HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + kilobyte, true},
         kHttpMaxBodyBytes,
         ""},
    };
    for (const Case& c : cases) {
        // The reply is captured by reference; c outlives the server, which is destroyed at the end
        // of each pass.
        LoopbackServer server([&c](const std::string&) { return c.reply; });
        HttpRequest request = requestFor(server.url("/big"));
        request.requestTimeout = 500ms;
        request.maxBodyBytes = c.maxBodyBytes;
        const HttpResponse response = httpFetch(request);
        EXPECT_EQ(response.body.size(), c.expectedBody.size()) << c.name;
        EXPECT_EQ(response.body, c.expectedBody) << c.name;
        ASSERT_TRUE(response.headers.has_value()) << c.name;
        // The headers are kept even when the body is emptied by a limit.
        EXPECT_THAT(*response.headers, StartsWith("HTTP/1.1 200 OK")) << c.name;
    }
}

// A redirect loop, a redirect to another scheme and an over-long header each have a kind
// of their own, so the row can say which.
TEST(HttpFetchFailure, RedirectFaultsAndLongHeadersAreToldApart) {
    struct Case {
        std::string name;
        std::string answer;
        HttpErrorKind kind;
    };
    // One 300 KiB line, and a block of about 1000-byte lines that together pass 300 KiB.
    const std::string longLine = "X-Long: " + std::string(300 * 1024, 'x') + "\r\n";
    std::string manyLines;
    for (int i = 0; manyLines.size() < 300 * 1024; ++i) {
        manyLines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'y') + "\r\n";
    }
    // The loop redirects /start to /start, so every hop gets the same 302 until the redirect limit
    // is hit.
    const std::vector<Case> cases = {
        {"redirect loop", httpAnswer("HTTP/1.1 302 Found", "Location: /start\r\n", ""),
         HttpErrorKind::TooManyRedirects},
        {"redirect to HTTPS",
         httpAnswer("HTTP/1.1 302 Found", "Location: https://127.0.0.1/x\r\n", ""),
         HttpErrorKind::RedirectRefused},
        {"redirect to FTP", httpAnswer("HTTP/1.1 301 Moved", "Location: ftp://127.0.0.1/x\r\n", ""),
         HttpErrorKind::RedirectRefused},
        {"one over-long header line", httpAnswer("HTTP/1.1 200 OK", longLine, "body"),
         HttpErrorKind::HeaderTooLarge},
        {"an over-long header block", httpAnswer("HTTP/1.1 200 OK", manyLines, "body"),
         HttpErrorKind::HeaderTooLarge},
    };
    for (const Case& c : cases) {
        LoopbackServer server = answeringWith(c.answer);
        HttpRequest request = requestFor(server.url("/start"));
        request.requestTimeout = 5s;
        const HttpResponse response = httpFetch(request);
        EXPECT_EQ(response.error, c.kind) << c.name << ": " << response.errorText;
        // Each of these faults leaves the body empty.
        EXPECT_EQ(response.body, "") << c.name;
    }
}

TEST(HttpFetchRedirect, FollowedUnlessSwitchedOffAndNeverToHttps) {
    struct Case {
        std::string name;
        std::string location;  // "@" stands for 127.0.0.1:PORT of the server
        bool noRedirect;
        std::size_t expectedRequests;
        std::optional<std::string> expectedStatus;
        std::string expectedBody;
    };
    const std::string deadPort = std::to_string(unusedPort());
    // Followed: two requests and the final page. Switched off: the 302 comes back with its own
    // body. HTTPS refused: one request, the 302's headers, no body. Unreachable next hop: no
    // headers at all.
    const std::vector<Case> cases = {
        {"followed", "/end", false, 2, "HTTP/1.1 200 OK", "arrived"},
        {"switched off", "/end", true, 1, "HTTP/1.1 302 Found", "moved"},
        {"to HTTPS refused", "https://@/end", false, 1, "HTTP/1.1 302 Found", ""},
        {"next hop unreachable", "http://127.0.0.1:" + deadPort + "/end", false, 1, std::nullopt,
         ""},
    };
    for (const Case& c : cases) {
        // Captured by reference so that the '@' can be replaced once the server has its port,
        // before any request is sent.
        std::string location = c.location;
        LoopbackServer server([&location](const std::string& raw) {
            if (requestLine(raw).starts_with("GET /start ")) {
                return Reply{
                    httpAnswer("HTTP/1.1 302 Found", "Location: " + location + "\r\n", "moved")};
            }
            return Reply{httpAnswer("HTTP/1.1 200 OK", "", "arrived")};
        });
        // The '@' exists only in the HTTPS case; the other locations are used unchanged.
        if (const std::size_t at = location.find('@'); at != std::string::npos) {
            location.replace(at, 1, "127.0.0.1:" + std::to_string(server.port()));
        }
        HttpRequest request = requestFor(server.url("/start"));
        request.noRedirect = c.noRedirect;
        // Keeps the unreachable next hop from waiting long.
        request.connectTimeout = 2s;
        const HttpResponse response = httpFetch(request);
        EXPECT_EQ(server.requests().size(), c.expectedRequests) << c.name;
        EXPECT_EQ(response.body, c.expectedBody) << c.name;
        ASSERT_EQ(response.headers.has_value(), c.expectedStatus.has_value()) << c.name;
        if (c.expectedStatus) {
            EXPECT_THAT(*response.headers, StartsWith(*c.expectedStatus + "\r\n")) << c.name;
        }
    }
}

// Requests on several threads at once each get their own answer.
TEST(HttpFetchConcurrency, ParallelRequestsKeepTheirAnswersApart) {
    // Answers with the request target as the body: for "GET /t/2/5 HTTP/1.1", substr(4, …) gives
    // "/t/2/5". The Set-Cookie under /t also makes the threads share the cookie store while they
    // run.
    LoopbackServer server([](const std::string& raw) {
        const std::string line = requestLine(raw);
        return Reply{httpAnswer("HTTP/1.1 200 OK", "Set-Cookie: p=1; Path=/t\r\n",
                                line.substr(4, line.find(' ', 4) - 4))};
    });
    constexpr int kThreads = 4;
    constexpr int kRequestsEach = 20;
    // Each thread counts only into its own slot, so no counter is shared.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequestsEach; ++i) {
                const std::string path = "/t/" + std::to_string(t) + "/" + std::to_string(i);
                // A body that is not the thread's own path means an answer went to the wrong
                // request.
                if (httpFetch(requestFor(server.url(path))).body != path) {
                    ++wrong[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Every thread must have received only its own answers.
    EXPECT_THAT(wrong, ::testing::Each(0));
}

}  // namespace
}  // namespace tarnelo
