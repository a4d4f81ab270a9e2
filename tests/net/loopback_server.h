#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the request routine: it keeps the raw bytes
// of every request it receives and answers with bytes the test scripts, so both what goes
// out on the wire and odd answers (partial, silent, oversized) can be checked.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnelo::testing {

struct Reply {
    std::string bytes;      // sent as they are
    bool holdOpen = false;  // after sending, keep the connection open until the server stops
};

class LoopbackServer {
public:
    // Connections are served one after another; the handler sees the raw request.
    using Handler = std::function<Reply(const std::string& request)>;

    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view pathAndQuery) const;  // "http://127.0.0.1:PORT" + path
    std::vector<std::string> requests() const;             // raw bytes, in arrival order

private:
    void serve();
    void serveConnection(int fd);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A complete answer with Content-Length and "Connection: close". extraHeaders are lines
// ending in "\r\n".
std::string httpAnswer(std::string_view statusLine, std::string_view extraHeaders,
                       std::string_view body);

// A loopback port nothing listens on (bound once, then released).
int unusedPort();

}  // namespace tarnelo::testing
