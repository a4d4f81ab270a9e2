/*
 * Builds the simulator's response bodies as plain strings: HTML pages, the JSON detection answer
 * and an RSS document. Every HTML page starts with the shared htmlHead preamble and closes its own
 * body and html tags. Caller texts are appended unescaped; only the detection answer passes its
 * values through jsonString.
 */
#include "pages.h"

#include <nlohmann/json.hpp>

#include "http_message.h"

namespace tarnelo::sim {
namespace {

// Gives a compact, quoted JSON string. Non-ASCII is kept as UTF-8 rather than escaped, and invalid
// UTF-8 is replaced instead of making dump throw.
std::string jsonString(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns an open document ending just after <body>, so callers append content and close it.
std::string htmlHead(std::string_view title) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n<title>";
    out += title;
    out += "</title>\n</head>\n<body>\n";
    return out;
}

}  // namespace

std::string carrierListPage(const std::vector<Carrier>& carriers) {
    std::string out = htmlHead("全部快递公司");
    out +=
        "<div class=\"search-box\"><input type=\"text\" placeholder=\"输入快递公司名称\"></div>\n";
    out += "<ul class=\"company-list\">\n";
    for (const auto& carrier : carriers) {
        out += "<li><a href=\"/all/" + carrier.code + ".htm\" data-code=\"" + carrier.code + "\">" +
               carrier.name + "</a></li>\n";
    }
    out += "</ul>\n</body>\n</html>\n";
    return out;
}

std::string detectionAnswer(std::string_view number, const std::vector<std::string>& codes) {
    if (codes.empty()) {
        return "[]";
    }
    // Takes the first four bytes, or the whole number if it is shorter. "SF1234567" gives "SF12".
    // A cut through a multi-byte character is replaced by jsonString.
    const auto prefix = jsonString(number.substr(0, 4));
    std::string out;
    // No separator goes between the arrays: codes {"a","b"} produce two bracketed arrays back to
    // back.
    for (const auto& code : codes) {
        out += "[{\"comCode\":" + jsonString(code) +
               ",\"id\":\"\",\"noCount\":1,\"noPre\":" + prefix + ",\"startTime\":\"\"}]";
    }
    return out;
}

std::string detailPage(std::string_view number, std::string_view carrierName,
                       const std::vector<Event>& events) {
    std::string out = htmlHead("快递查询结果");
    out += "<div class=\"result-top\"><span class=\"company\">";
    out += carrierName;
    out += "</span><span class=\"number\">运单号：";
    out += number;
    out += "</span></div>\n";
    if (events.empty()) {
        out += "<p class=\"no-result\">抱歉，暂无查询记录，请核对单号后再试。</p>\n";
        out += "</body>\n</html>\n";
        return out;
    }
    out += "<div class=\"result-list\">\n";
    for (const auto& event : events) {
        out += "<dl class=\"col1\"><dt>" + event.date + "</dt><dd>" + event.time +
               "</dd></dl><span class=\"col2\"><span class=\"step\"></span>"
               "<span class=\"line1\"></span><span class=\"line2\"></span></span>"
               "<span class=\"col3\">" +
               event.text + "</span>\n";
    }
    out += "</div>\n<p class=\"tip\">以上信息由物流公司提供，如有疑问请联系快递公司。</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

// The site address gets "/" and "/download.html" appended directly to it.
std::string feedDocument(const FeedValues& values, std::string_view siteAddress) {
    const std::string site(siteAddress);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\">\n<channel>\n"
        "<title>Tarnelo快递跟踪助手</title>\n<link>" +
        site + "/</link>\n<description>软件公告与版本信息</description>\n";
    out += "<item>\n<title>";
    // A notice "N" gives the title "公告：N-"; without one the title is "软件公告". The publication date
    // is fixed.
    out += values.notice ? "公告：" + *values.notice + "-" : std::string("软件公告");
    out += "</title>\n<link>" + site + "/download.html</link>\n<description>";
    out += values.version ? "最新版本：" + *values.version + "-" : std::string("版本说明");
    out += "</description>\n<pubDate>Thu, 01 Jan 2026 08:00:00 +0800</pubDate>\n</item>\n";
    out += "<item>\n<title>使用教程</title>\n<description>";
    out += values.tutorial ? "教程链接：" + *values.tutorial + "-" : std::string("暂无视频");
    out += "</description>\n</item>\n</channel>\n</rss>\n";
    return out;
}

std::string downloadPage() {
    return htmlHead("下载最新版本") +
           "<h1>Tarnelo快递跟踪助手</h1>\n<p>最新版本：正式版v1.3</p>\n"
           "<p><a href=\"/download/tarnelo.zip\">点击下载</a></p>\n</body>\n</html>\n";
}

std::string tutorialPage() {
    return htmlHead("使用教程") +
           "<h1>使用教程</h1>\n<ol>\n<li>把快递单号粘贴到输入框，每行一个。</li>\n"
           "<li>点击“查一下”，等待结果列表出现。</li>\n"
           "<li>双击一行查看详细走件流程。</li>\n</ol>\n</body>\n</html>\n";
}

// The same "status phrase" text, for example "404 " followed by its reason phrase, serves as both
// title and heading.
std::string errorPage(int status) {
    const std::string code = std::to_string(status) + " " + std::string(reasonPhrase(status));
    return htmlHead(code) + "<h1>" + code + "</h1>\n</body>\n</html>\n";
}

}  // namespace tarnelo::sim
