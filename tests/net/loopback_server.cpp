/*
 * Runs a small HTTP server on the loopback address for tests, serving one connection at a time.
 * The constructor binds a kernel-chosen port, listens, and starts a thread whose serve loop
 * accepts each connection. For each one it reads a single request by its head and Content-Length,
 * records it under the mutex, and sends the handler's reply. A reply marked holdOpen parks that
 * thread on the condition variable until the destructor sets stopping_. The destructor also shuts
 * down the listening socket to unblock accept, then joins the thread.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tarnelo::testing {
namespace {

constexpr int kReadTimeoutMs = 5000;

// Binding to port 0 lets the kernel pick a free port; getsockname then reads back which one, and
// it is returned through port.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Content-Length of a request head, 0 when absent.
std::size_t contentLength(const std::string& head) {
    std::string lower;
    for (char c : head) {
        lower.push_back(static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c));
    }
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of "\r\ncontent-length:", so strtoul starts right after the colon, skips
    // blanks and stops at the first non-digit. Lowering keeps every byte in place, so the offset
    // found in lower is valid in head.
    return std::strtoul(head.c_str() + at + 17, nullptr, 10);
}

// Reads one request: the head up to the empty line, then Content-Length bytes of body.
std::string readRequest(int fd) {
    std::string data;
    char buffer[4096];
    std::size_t headEnd = std::string::npos;
    while (true) {
        if (headEnd != std::string::npos &&
            data.size() >= headEnd + 4 + contentLength(data.substr(0, headEnd + 2))) {
            return data;
        }
        pollfd p{fd, POLLIN, 0};
        // A timeout, a closed peer or an error ends the read with whatever arrived, so a silent
        // client cannot block the server thread forever.
        if (::poll(&p, 1, kReadTimeoutMs) <= 0) {
            return data;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return data;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
        }
    }
}

void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE; a failed send simply
        // drops the rest of the reply.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = boundLoopbackSocket(port_);
    if (::listen(listenFd_, 64) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("listen failed");
    }
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // stopping_ was set under the mutex first, so a connection waiting on holdOpen sees the
    // predicate true when notified and cannot miss the wake-up.
    stopped_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes the blocked accept
    thread_.join();
    ::close(listenFd_);
}

std::string LoopbackServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

std::vector<std::string> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackServer::serve() {
    while (!stopping_) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (stopping_) {
                return;
            }
            continue;
        }
        serveConnection(fd);
        ::close(fd);
    }
}

void LoopbackServer::serveConnection(int fd) {
    const std::string request = readRequest(fd);
    // A connection that sent nothing is not recorded and the handler is not called.
    if (request.empty()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    const Reply reply = handler_(request);
    sendAll(fd, reply.bytes);
    if (reply.holdOpen) {
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
    } else {
        ::shutdown(fd, SHUT_WR);
    }
}

std::string httpAnswer(std::string_view statusLine, std::string_view extraHeaders,
                       std::string_view body) {
    std::string answer(statusLine);
    answer += "\r\n";
    answer += extraHeaders;
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    answer += "Connection: close\r\n\r\n";
    answer += body;
    return answer;
}

int unusedPort() {
    int port = 0;
    ::close(boundLoopbackSocket(port));
    return port;
}

}  // namespace tarnelo::testing
