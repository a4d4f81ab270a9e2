/*
 * Runs the simulator's HTTP server: one accept thread polls every listening socket together with
 * the stop signal's descriptor, and each accepted client is served on its own thread, which reads
 * requests, collects their bodies, calls the handler and writes the reply. Connection threads live
 * in connections_, keyed by id and guarded by mutex_. A thread that ends pushes its id onto
 * finished_, and the accept loop joins those threads each time it wakes. join() waits for the
 * accept thread first, then for every connection thread still running. A client that sends nothing
 * for 30 seconds is disconnected.
 */
#include "http_server.h"

#include <stdexcept>
#include <string>

namespace tarnelo::sim {
namespace {

constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;
constexpr int kIdleTimeoutMs = 30'000;
constexpr std::size_t kMaxConnections = 1024;

enum class Wait { Ready, Stopped, TimedOut };

// Polls the socket together with the stop descriptor so that stopping wakes any wait. Stop is
// checked before the poll result, so a stop wins even when the socket is ready.
Wait waitFor(Socket fd, short events, const StopSignal& stop, int timeoutMs) {
    PollEntry fds[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
    const int n = pollSockets(fds, 2, timeoutMs);
    if (stop.triggered()) {
        return Wait::Stopped;
    }
    if (n == 0) {
        return Wait::TimedOut;
    }
    return Wait::Ready;  // includes errors and hang-ups: the next call reports them
}

// Appends what the peer sent next; false when the peer is gone, quiet too long, or we stop.
bool receiveMore(Socket fd, std::string& buffer, const StopSignal& stop) {
    if (waitFor(fd, POLLIN, stop, kIdleTimeoutMs) != Wait::Ready) {
        return false;
    }
    // Each read takes at most 16 KiB, so the buffer can pass kMaxHeadBytes by up to one chunk
    // before serveConnection checks its size.
    char chunk[16 * 1024];
    const auto n = receiveSome(fd, chunk, sizeof chunk);
    if (n <= 0) {
        return false;
    }
    buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// Loops because a send may take only part of the data. A retryable failure waits for writability,
// bounded by the idle timeout and by stop; a zero return or any other failure gives false.
bool sendAll(Socket fd, std::string_view data, const StopSignal& stop) {
    while (!data.empty()) {
        const auto n = sendSome(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && sendShouldRetry()) {
            if (waitFor(fd, POLLOUT, stop, kIdleTimeoutMs) != Wait::Ready) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

// Every caller closes the connection right after this, so the reply never asks for keep-alive and
// a failed send is ignored.
void sendError(Socket fd, int status, const StopSignal& stop) {
    const auto reply = Reply::answer(status, "text/plain; charset=utf-8",
                                     std::string(reasonPhrase(status)) + "\n");
    sendAll(fd, serializeReply(reply, false, false), stop);
}

// Holds the connection open without answering until the client leaves or we stop.
void stallUntilGone(Socket fd, const StopSignal& stop) {
    char sink[4096];
    while (waitFor(fd, POLLIN, stop, -1) == Wait::Ready) {
        if (receiveSome(fd, sink, sizeof sink) <= 0) {
            return;
        }
    }
}

}  // namespace

HttpServer::HttpServer(const StopSignal& stop, Handler handler)
    : stop_(stop), handler_(std::move(handler)) {}

// Joins before closing the listeners so that the accept thread is no longer polling them. This
// blocks until the stop signal ends the accept loop.
HttpServer::~HttpServer() {
    join();
    for (const auto& listener : listeners_) {
        closeSocket(listener.fd);
    }
}

// listenOnLoopback reports the port actually bound, so port 0 returns the one the system picked.
// acceptLoop reads listeners_ only once, when it starts, so listeners have to be added before
// start().
int HttpServer::addListener(int port) {
    int bound = 0;
    const Socket fd = listenOnLoopback(port, bound);
    listeners_.push_back({fd, bound});
    return bound;
}

void HttpServer::start() {
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void HttpServer::join() {
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    // Takes the threads out under the lock and joins them outside it, because each connection
    // thread locks mutex_ as its last step. Joining while holding the lock would deadlock.
    // finished_ is cleared because those ids are now in remaining.
    std::map<std::uint64_t, std::thread> remaining;
    {
        std::lock_guard lock(mutex_);
        remaining.swap(connections_);
        finished_.clear();
    }
    for (auto& [id, thread] : remaining) {
        thread.join();
    }
}

// Moves finished threads out under the lock and joins them after releasing it. An id that join()
// has already taken out of connections_ is skipped.
void HttpServer::reapFinished() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(mutex_);
        for (const auto id : finished_) {
            const auto it = connections_.find(id);
            if (it != connections_.end()) {
                done.push_back(std::move(it->second));
                connections_.erase(it);
            }
        }
        finished_.clear();
    }
    for (auto& thread : done) {
        thread.join();
    }
}

void HttpServer::acceptLoop() {
    std::vector<PollEntry> fds;
    for (const auto& listener : listeners_) {
        fds.push_back({listener.fd, POLLIN, 0});
    }
    // The stop entry goes last so that fds[i] lines up with listeners_[i] for every listener.
    fds.push_back({stop_.fd(), POLLIN, 0});
    while (!stop_.triggered()) {
        // The one-second timeout lets finished threads be reaped even when no client connects. A
        // poll error ends the loop.
        if (pollSockets(fds.data(), fds.size(), 1000) < 0) {
            break;
        }
        reapFinished();
        for (std::size_t i = 0; i < listeners_.size() && !stop_.triggered(); ++i) {
            if (!(fds[i].revents & POLLIN)) {
                continue;
            }
            const Socket client = acceptConnection(listeners_[i].fd);
            if (client == kNoSocket) {
                continue;
            }
            std::lock_guard lock(mutex_);
            // Threads that have finished but are not yet reaped still count toward the 1024. An
            // extra client is closed without any reply.
            if (connections_.size() >= kMaxConnections) {
                closeSocket(client);
                continue;
            }
            const auto id = nextId_++;
            const int port = listeners_[i].port;
            // The id is inserted while this thread still holds mutex_, and the new thread needs
            // that mutex to report itself finished, so an id always reaches connections_ before it
            // reaches finished_.
            connections_.emplace(id, std::thread([this, client, port, id] {
                                     serveConnection(client, port);
                                     shutdownSocket(client);
                                     closeSocket(client);
                                     std::lock_guard done(mutex_);
                                     finished_.push_back(id);
                                 }));
        }
    }
}

// Serves requests one after another on one connection. Bytes read past the current request stay in
// buffer for the next pass.
void HttpServer::serveConnection(Socket fd, int port) {
    std::string buffer;
    while (!stop_.triggered()) {
        // Stray line breaks between requests are allowed and skipped.
        while (buffer.starts_with("\r\n")) {
            buffer.erase(0, 2);
        }
        std::size_t headEnd;
        std::size_t searchFrom = 0;
        while ((headEnd = buffer.find("\r\n\r\n", searchFrom)) == std::string::npos) {
            if (buffer.size() > kMaxHeadBytes) {
                sendError(fd, 431, stop_);
                return;
            }
            // Resumes the search 3 bytes before the old end so a terminator split across reads is
            // still found. For example, a 100-byte buffer ending in "\r\n\r" is searched again
            // from offset 97.
            searchFrom = buffer.size() < 3 ? 0 : buffer.size() - 3;
            if (!receiveMore(fd, buffer, stop_)) {
                return;
            }
        }
        // A head that arrived whole in a single read can still be too long.
        if (headEnd > kMaxHeadBytes) {
            sendError(fd, 431, stop_);
            return;
        }
        auto request = parseRequestHead(std::string_view(buffer).substr(0, headEnd));
        if (!request) {
            sendError(fd, 400, stop_);
            return;
        }
        // The extra 4 bytes drop the empty line that ends the head.
        buffer.erase(0, headEnd + 4);

        std::size_t length = 0;
        const auto framing = bodyFraming(*request, length);
        if (framing == BodyFraming::Invalid) {
            sendError(fd, 400, stop_);
            return;
        }
        // Only a declared length can be checked up front; decodeChunked enforces the same limit
        // while decoding a chunked body.
        if (framing == BodyFraming::Length && length > kMaxBodyBytes) {
            sendError(fd, 413, stop_);
            return;
        }
        const auto expect = request->header("Expect");
        // Sends 100 Continue only when an Expect header of any value is present, a body is
        // expected, and none of it has arrived yet.
        if (expect && framing != BodyFraming::None && buffer.empty()) {
            if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", stop_)) {
                return;
            }
        }
        if (framing == BodyFraming::Length) {
            while (buffer.size() < length) {
                if (!receiveMore(fd, buffer, stop_)) {
                    return;
                }
            }
            request->body = buffer.substr(0, length);
            buffer.erase(0, length);
        } else if (framing == BodyFraming::Chunked) {
            long long used;
            // Decoding restarts on the whole buffer after each read until it finishes (a positive
            // count) or fails (-1).
            while ((used = decodeChunked(buffer, kMaxBodyBytes, request->body)) == 0) {
                if (!receiveMore(fd, buffer, stop_)) {
                    return;
                }
            }
            if (used < 0) {
                sendError(fd, 400, stop_);
                return;
            }
            buffer.erase(0, static_cast<std::size_t>(used));
        }

        const auto reply = handler_(*request, port);
        // When stop was triggered while the handler ran, the connection ends without an answer.
        if (stop_.triggered()) {
            return;
        }
        switch (reply.kind) {
            case Reply::Kind::Drop:
                return;
            case Reply::Kind::Stall:
                stallUntilGone(fd, stop_);
                return;
            case Reply::Kind::Answer:
                break;
        }
        // HEAD gets only the head. When keep-alive is on, the loop goes on with whatever is left
        // in buffer.
        const bool keepAlive = request->wantsKeepAlive();
        if (!sendAll(fd, serializeReply(reply, request->method == "HEAD", keepAlive), stop_) ||
            !keepAlive) {
            return;
        }
    }
}

}  // namespace tarnelo::sim
