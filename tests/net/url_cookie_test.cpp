/*
 * Runs table-driven cases through the address, marker-cutting and cookie helpers. Each table row
 * holds an input and every expected output, and each check streams the input so a failing row
 * names itself. Addresses are split into host, host with port, port and path. Raw response headers
 * are reduced to a cookie string, and an old cookie string is merged with a fresh one, which both
 * come back rewritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/cookies.h"
#include "net/text_between.h"
#include "net/url.h"

namespace tarnelo {
namespace {

// The host is lowercased while the path keeps its case, query and fragment. The port defaults to
// 80, or 443 for https. A missing path becomes "/".
TEST(UrlSplit, HostPortAndPath) {
    struct Case {
        std::string url;
        std::string host;
        std::string hostWithPort;
        // 0 means the port text could not be read, as with ":abc" or ":70000"; ":81x" still gives
        // 81 from its leading digits.
        int port;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"www.Example.com/a?b=1", "www.example.com", "www.example.com", 80, "/a?b=1"},
        {"HTTPS://WWW.Example.COM:8443/X", "www.example.com", "www.example.com:8443", 8443, "/X"},
        {"http://example.com", "example.com", "example.com", 80, "/"},
        {"https://example.com", "example.com", "example.com", 443, "/"},
        {"http://Example.com:8080/Path?Q=A/B#Frag", "example.com", "example.com:8080", 8080,
         "/Path?Q=A/B#Frag"},
        {"127.0.0.1:5000", "127.0.0.1", "127.0.0.1:5000", 5000, "/"},
        // The scheme counts only at the start of the address.
        {"example.com/go?to=http://other.com/x", "example.com", "example.com", 80,
         "/go?to=http://other.com/x"},
        {"httpsfoo.com/x", "httpsfoo.com", "httpsfoo.com", 80, "/x"},
        // A host that looks like the scheme is found in its own place.
        {"http://http/x", "http", "http", 80, "/x"},
        // Ports that are not ports.
        {"http://example.com:abc/", "example.com", "example.com:abc", 0, "/"},
        {"http://example.com:70000/", "example.com", "example.com:70000", 0, "/"},
        {"http://example.com:81x/", "example.com", "example.com:81x", 81, "/"},
        // An IPv6 literal keeps its brackets; its own colons are no port separators.
        {"[::1]:18080", "[::1]", "[::1]:18080", 18080, "/"},
        {"http://[::1]:18080/path", "[::1]", "[::1]:18080", 18080, "/path"},
        {"https://[::1]/x", "[::1]", "[::1]", 443, "/x"},
        {"http://[::1]", "[::1]", "[::1]", 80, "/"},
        {"HTTP://[2001:DB8::A]:8080/Q?a=[1]", "[2001:db8::a]", "[2001:db8::a]:8080", 8080,
         "/Q?a=[1]"},
        {"[::ffff:127.0.0.1]/x", "[::ffff:127.0.0.1]", "[::ffff:127.0.0.1]", 80, "/x"},
        {"http://[::1]:abc/", "[::1]", "[::1]:abc", 0, "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlHost(c.url), c.host) << c.url;
        // With true, the port text is kept exactly as written, even when it is unreadable.
        EXPECT_EQ(urlHost(c.url, true), c.hostWithPort) << c.url;
        EXPECT_EQ(urlPort(c.url), c.port) << c.url;
        EXPECT_EQ(urlPath(c.url), c.path) << c.url;
    }
}

// The "#引号" cases show that this marker stands for a double quote in both start and end.
// ignoreCase applies to matching the markers, and a marker that is not found gives an empty
// result.
TEST(TextBetween, CutsBetweenMarkers) {
    struct Case {
        std::string text;
        std::string start;
        std::string end;
        // Byte offset where the search for the start marker begins: from 1 in "[1][2]" the first
        // "[" is skipped and "2" comes back; an offset past the end gives "".
        std::size_t position;
        bool ignoreCase;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"<a href=\"x.html\">", "href=#引号", "#引号", 0, false, "x.html"},
        {"单号：123，状态", "单号：", "，", 0, false, "123"},
        {"abcSTARTmidENDtail", "start", "end", 0, true, "mid"},
        {"abcSTARTmidENDtail", "start", "end", 0, false, ""},
        {"no markers here", "[", "]", 0, false, ""},
        {"[open only", "[", "]", 0, false, ""},
        {"[1][2]", "[", "]", 1, false, "2"},
        {"[1]", "[", "]", 9, false, ""},
        // The end is searched after the start marker, never inside it.
        {"axbxc", "x", "x", 0, false, "b"},
        {"xx", "x", "x", 0, false, ""},
        {"a--b--c", "--", "--", 0, false, "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textBetween(c.text, c.start, c.end, c.position, c.ignoreCase), c.expected)
            << c.text << " between " << c.start << " and " << c.end;
    }
}

// Only real Set-Cookie header lines count, matched in any case. From each one the text before the
// first ";" is taken, trimmed, and the pieces are joined with "; ".
TEST(Cookies, SetCookieLinesGiveNameValueItems) {
    struct Case {
        std::string headers;
        std::string cookies;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nX-A: 1\r\nSet-Cookie: b=2\r\n\r\n",
         "a=1; b=2"},
        {"HTTP/1.1 200 OK\r\nSET-COOKIE:c=3;HttpOnly\r\nset-cookie:   d=4   \r\n\r\n", "c=3; d=4"},
        {"HTTP/1.1 200 OK\r\nSet-Cookie: 名=值; Path=/\r\n\r\n", "名=值"},
        // Nothing to take: an empty value, or the name mentioned in another header.
        {"HTTP/1.1 200 OK\r\nSet-Cookie: ; Path=/\r\nX-Note: see Set-Cookie\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cookiesFromHeaders(c.headers), c.cookies) << c.headers;
    }
    // Every case variant of the word is rewritten, inside header values as well as in header
    // names.
    EXPECT_EQ(normalizeSetCookie("SET-COOKIE: a=1\r\nX: set-cookie sEt-CoOkIe\r\n"),
              "Set-Cookie: a=1\r\nX: Set-Cookie Set-Cookie\r\n");
}

// Names are case-sensitive, so "a" and "A" both stay. Fresh items come first, followed by old
// items they do not replace. A "deleted" value removes the cookie from either side, and an exact
// repeat of an item collapses.
TEST(Cookies, MergeKeepsNewOverOldAndDropsDeleted) {
    struct Case {
        std::string old;
        std::string fresh;
        std::string merged;
        // Spaces, including the full-width one, are stripped around items and "=", and items are
        // joined by ";" alone. Repeats and deleted items stay in this text.
        std::string freshAfter;  // the new text comes back compacted too
    };
    const std::vector<Case> cases = {
        {"a=1; c=3", "a=5; b=deleted", "a=5; c=3", "a=5;b=deleted"},
        {"", "", "", ""},
        {"", "x = 1; y=2", "x=1; y=2", "x=1;y=2"},
        {"a = 1;　c=3", "", "a=1; c=3", ""},
        {"a=1;;b=2;", "", "a=1; b=2", ""},
        {"A=1", "a=2", "a=2; A=1", "a=2"},
        {"", "x=1;x=1;x=2", "x=1; x=2", "x=1;x=1;x=2"},
        {"flag; a=1", "flag=2", "flag=2; a=1", "flag=2"},
        {"b=deleted; c=3", "", "c=3", ""},
        {"s=a=b", "s=c", "s=c", "s=c"},
    };
    for (const Case& c : cases) {
        std::string cookies = c.old;
        std::string fresh = c.fresh;
        // Both arguments are rewritten in place, which is why each case works on copies.
        mergeCookies(cookies, fresh);
        EXPECT_EQ(cookies, c.merged) << c.old << " + " << c.fresh;
        EXPECT_EQ(fresh, c.freshAfter) << c.old << " + " << c.fresh;
    }
}

}  // namespace
}  // namespace tarnelo
