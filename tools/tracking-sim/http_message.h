#pragma once
// HTTP/1.1 messages as the simulator sees them: requests with their header order kept,
// and the few kinds of answer it gives.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnelo::sim {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
    std::string method;
    std::string target;   // raw path and query exactly as received
    std::string version;  // "HTTP/1.1"
    HeaderList headers;   // in the order received
    std::string body;

    // First header of that name (case-insensitive), if any.
    std::optional<std::string> header(std::string_view name) const;
    bool wantsKeepAlive() const;
};

// What a handler decides to do with a request.
struct Reply {
    enum class Kind { Answer, Drop, Stall };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string contentType;
    std::string body;
    HeaderList extraHeaders;

    static Reply answer(int status, std::string contentType, std::string body);
    static Reply drop() { return Reply{Kind::Drop, 0, {}, {}, {}}; }
    static Reply stall() { return Reply{Kind::Stall, 0, {}, {}, {}}; }
};

// Parses the request line and header lines of a head (without its final empty line).
// Returns nothing when the head is malformed.
std::optional<Request> parseRequestHead(std::string_view head);

enum class BodyFraming { None, Length, Chunked, Invalid };
BodyFraming bodyFraming(const Request& request, std::size_t& contentLength);

// Decodes a chunked body from the start of data. Returns the number of bytes used,
// 0 when more data is needed, and -1 when the framing is broken or the body exceeds
// maxBody.
long long decodeChunked(std::string_view data, std::size_t maxBody, std::string& body);

std::string_view reasonPhrase(int status);
// The status line and headers (with Content-Length) followed by the body; HEAD
// requests get the head only.
std::string serializeReply(const Reply& reply, bool headOnly, bool keepAlive);

}  // namespace tarnelo::sim
