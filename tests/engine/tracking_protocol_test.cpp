/*
 * Checks request building for the three service hosts, percent-encoding, and parsing of saved
 * detection and detail pages. The saved pages are read through `enginePage`, and the answer
 * decoding in `fetchText` is checked with an in-memory transport. Each request carries only an
 * address and a method. Candidate codes and events are matched with a `RegexObject` the test
 * creates and passes in.
 */
#include "engine/tracking_protocol.h"

#include <gtest/gtest.h>

#include "engine/test_pages.h"

namespace tarnelo {
namespace {

using testing::enginePage;

// Distinct hosts, two of them with ports, show which host each request goes to. The mobile host
// has no port.
ServiceConfig threeHosts() {
    ServiceConfig config;
    config.mainHost = "main.test:8001";
    config.wechatHost = "wechat.test:8002";
    config.mobileHost = "m.test";
    return config;
}

TEST(TrackingProtocolTest, RequestsGoToTheirHostsWithFixedPaths) {
    const ServiceConfig config = threeHosts();

    const HttpRequest list = carrierListRequest(config);
    EXPECT_EQ(list.url, "http://m.test/all/");
    EXPECT_EQ(list.method, HttpMethod::Get);

    // Detection is a POST whose number travels in the query string, with no body at all.
    const HttpRequest detect = detectionRequest(config, "7312");
    EXPECT_EQ(detect.url, "http://main.test:8001/autonumber/auto?num=7312");
    EXPECT_EQ(detect.method, HttpMethod::Post);
    EXPECT_TRUE(detect.postText.empty());
    EXPECT_TRUE(detect.postBytes.empty());

    const HttpRequest detail = detailRequest(config, "zhongtong", "7312");
    EXPECT_EQ(detail.url, "http://wechat.test:8002/queryDetail.php?com=zhongtong&nu=7312");
    EXPECT_EQ(detail.method, HttpMethod::Get);
    // Nothing beyond address and method: no cookies, headers, proxy.
    EXPECT_FALSE(detail.cookies.has_value());
    EXPECT_TRUE(detail.extraHeaders.empty());
    EXPECT_TRUE(detail.proxy.empty());
}

// Characters that would change the address's meaning cannot leak into it.
TEST(TrackingProtocolTest, NumberAndCodeArePercentEncoded) {
    const ServiceConfig config = threeHosts();
    // Space becomes %20, `&` becomes %26, `=` becomes %3D and `#` becomes %23, so the number stays
    // one query value.
    EXPECT_EQ(detectionRequest(config, "12 3&x=1#").url,
              "http://main.test:8001/autonumber/auto?num=12%203%26x%3D1%23");
    // Both values are encoded, and non-ASCII text is encoded as its UTF-8 bytes, three per
    // character here.
    EXPECT_EQ(detailRequest(config, "a&nu=9", "单号").url,
              "http://wechat.test:8002/queryDetail.php?com=a%26nu%3D9&nu=%E5%8D%95%E5%8F%B7");
}

TEST(TrackingProtocolTest, CandidateCodesInMatchOrder) {
    RegexObject regex;
    struct Case {
        const char* page;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {"detect_one.json", {"zhongtong"}},
        // Only an object right after "[" counts: one candidate per array.
        {"detect_two.json", {"yunda", "zhongtong"}},
        {"detect_none.json", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseCandidateCodes(enginePage(c.page), regex), c.codes) << c.page;
    }
    // An empty answer gives no candidates.
    EXPECT_TRUE(parseCandidateCodes("", regex).empty());
}

// Groups are taken verbatim (markup and entities stay); tags match in any letter case.
TEST(TrackingProtocolTest, EventsInPageOrderWithGroupsVerbatim) {
    RegexObject regex;
    const std::vector<EventMatch> events = parseEventMatches(enginePage("detail_five.html"), regex);
    // `ASSERT` ends the test before the indexing below when the count differs.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], (EventMatch{"2024-05-01", "09:12:33",
                                     "【杭州市】 快件已被 中通快递杭州滨江 已揽收"}));
    EXPECT_EQ(events[2], (EventMatch{"2024-05-02", "03:05:47", "快件已到达 上海转运中心"}));
    EXPECT_EQ(events[3].record,
              R"(上海市浦东新区派件员 <a href="tel:13800000000">张三</a> 正在派件)");
    EXPECT_EQ(events[4], (EventMatch{"2024-05-02", "15:02:11",
                                     "快件已签收，签收人：本人签收 &amp; 感谢使用"}));
    // `historyLine` joins date, time and record with single spaces, keeping the record as it is.
    EXPECT_EQ(historyLine(events[4]),
              "2024-05-02 15:02:11 快件已签收，签收人：本人签收 &amp; 感谢使用");
}

TEST(TrackingProtocolTest, PagesWithoutEventsGiveNone) {
    RegexObject regex;
    // An empty page, a page with only text, and a list whose shape doesn't match all give nothing.
    for (const char* page : {"", "<html><body>单号不存在</body></html>",
                             "<dl class=\"col1\"><dt>2024</dt><dd>1</dd></dl>"}) {
        EXPECT_TRUE(parseEventMatches(page, regex).empty()) << page;
    }
}

// Answers are decoded before matching: invalid bytes become U+FFFD instead of breaking the
// match, and the text ends at a NUL.
TEST(TrackingProtocolTest, FetchTextDecodesAnswer) {
    const HttpTransport transport = [](const HttpRequest& request) {
        HttpResponse response;
        // The literal is split so that `\xFE` isn't read together with `c` as one hex escape. The
        // length 9 keeps the bytes after the embedded NUL, which the `const char*` constructor
        // would drop.
        response.body = request.url == "bad" ? std::string(
                                                   "ab\xFF\xFE"
                                                   "c")
                                             : std::string("text\0rest", 9);
        return response;
    };
    const auto get = [](const char* url) {
        HttpRequest request;
        request.url = url;
        return request;
    };
    // Each invalid byte gives its own U+FFFD.
    EXPECT_EQ(fetchText(transport, get("bad")), "ab\uFFFD\uFFFDc");
    EXPECT_EQ(fetchText(transport, get("nul")), "text");
}

}  // namespace
}  // namespace tarnelo
