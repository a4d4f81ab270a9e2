/*
 * Parses and writes the simulator's HTTP/1.x messages: parseRequestHead turns a head into a
 * Request, bodyFraming tells from its headers how the body is delimited, decodeChunked decodes a
 * chunked body, and serializeReply writes a Reply with its status line and headers. Header lookups
 * ignore case and take the first match; list-valued headers are read item by item.
 */
#include "http_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnelo::sim {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Splits a comma-separated value, trims blanks and tabs from each item and compares without case:
// "Upgrade, Keep-Alive" contains keep-alive.
bool containsToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        auto item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
            item.remove_suffix(1);
        }
        if (equalsIgnoringCase(item, token)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return false;
}

std::string_view trimOptionalWhitespace(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    // Headers keep their received order, so a repeated header answers with its first value.
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

bool Request::wantsKeepAlive() const {
    const auto connection = header("Connection");
    // HTTP/1.0 closes unless keep-alive is listed; any other version keeps the connection unless
    // close is listed.
    if (version == "HTTP/1.0") {
        return connection && containsToken(*connection, "keep-alive");
    }
    return !(connection && containsToken(*connection, "close"));
}

Reply Reply::answer(int status, std::string contentType, std::string body) {
    Reply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

std::optional<Request> parseRequestHead(std::string_view head) {
    Request request;
    auto lineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, lineEnd);
    // Splitting at the first and last space: GET /a HTTP/1.1 gives method GET, target /a and
    // version HTTP/1.1; a line with one space or none is refused.
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) {
        return std::nullopt;
    }
    request.method = requestLine.substr(0, firstSpace);
    request.target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    request.version = requestLine.substr(lastSpace + 1);
    if (request.method.empty() ||
        !std::all_of(request.method.begin(), request.method.end(), isTokenChar)) {
        return std::nullopt;
    }
    if (request.target.empty() || request.target.find(' ') != std::string::npos) {
        return std::nullopt;
    }
    if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0") {
        return std::nullopt;
    }
    // Each pass takes the text from the previous CRLF up to the next one or to the end, so a head
    // parses the same with or without its final empty line.
    while (lineEnd != std::string_view::npos) {
        const auto start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const auto line = head.substr(
            start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        if (line.empty()) {
            continue;
        }
        const auto colon = line.find(':');
        // A line without a colon, or with an empty name, makes the whole head invalid.
        if (colon == 0 || colon == std::string_view::npos) {
            return std::nullopt;
        }
        const auto name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), isTokenChar)) {
            return std::nullopt;
        }
        request.headers.emplace_back(std::string(name),
                                     std::string(trimOptionalWhitespace(line.substr(colon + 1))));
    }
    return request;
}

BodyFraming bodyFraming(const Request& request, std::size_t& contentLength) {
    contentLength = 0;
    // Transfer-Encoding takes precedence over Content-Length; a value without chunked is refused.
    if (const auto coding = request.header("Transfer-Encoding")) {
        return containsToken(*coding, "chunked") ? BodyFraming::Chunked : BodyFraming::Invalid;
    }
    const auto length = request.header("Content-Length");
    if (!length) {
        return BodyFraming::None;
    }
    const auto* first = length->data();
    const auto* last = first + length->size();
    // Only decimal digits filling the whole value pass: 12 does, while 1a, an empty value or one
    // too large for size_t is Invalid.
    const auto [end, error] = std::from_chars(first, last, contentLength);
    if (error != std::errc() || end != last || length->empty()) {
        return BodyFraming::Invalid;
    }
    return BodyFraming::Length;
}

// Returns -1 for a malformed or oversized body, 0 when more data is needed, and otherwise the
// bytes consumed through the final empty line: 5\r\nhello\r\n0\r\n\r\n gives body hello and 15.
long long decodeChunked(std::string_view data, std::size_t maxBody, std::string& body) {
    body.clear();
    std::size_t pos = 0;
    while (true) {
        const auto lineEnd = data.find("\r\n", pos);
        if (lineEnd == std::string_view::npos) {
            return data.size() - pos > 64 ? -1 : 0;  // a size line is never that long
        }
        auto sizeText = data.substr(pos, lineEnd - pos);
        sizeText = sizeText.substr(0, sizeText.find(';'));  // chunk extensions are ignored
        std::size_t size = 0;
        const auto [end, error] =
            std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size, 16);
        // Anything but hex digits before a semicolon, or no digits at all, is malformed.
        if (error != std::errc() || end != sizeText.data() + sizeText.size() || sizeText.empty()) {
            return -1;
        }
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer lines up to an empty line.
            while (true) {
                const auto trailerEnd = data.find("\r\n", pos);
                if (trailerEnd == std::string_view::npos) {
                    return 0;
                }
                // An empty line ends the trailers; other trailer lines are skipped unread.
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty) {
                    return static_cast<long long>(pos);
                }
            }
        }
        // size is checked alone first, so the sum after it cannot overflow.
        if (size > maxBody || body.size() + size > maxBody) {
            return -1;
        }
        // Waits until the whole chunk and its CRLF have arrived before appending it.
        if (data.size() < pos + size + 2) {
            return 0;
        }
        if (data.substr(pos + size, 2) != "\r\n") {
            return -1;
        }
        body.append(data.substr(pos, size));
        pos += size + 2;
    }
}

std::string_view reasonPhrase(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        default:
            // Any other status still gets a phrase, so the status line stays well formed.
            return "Unknown";
    }
}

std::string serializeReply(const Reply& reply, bool headOnly, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    out += reasonPhrase(reply.status);
    out += "\r\nServer: tracking-sim\r\n";
    if (!reply.contentType.empty()) {
        out += "Content-Type: " + reply.contentType + "\r\n";
    }
    for (const auto& [name, value] : reply.extraHeaders) {
        out += name + ": " + value + "\r\n";
    }
    // Content-Length is the full body size even when headOnly drops the body, so a HEAD reply
    // reports what GET would send.
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!headOnly) {
        out += reply.body;
    }
    return out;
}

}  // namespace tarnelo::sim
