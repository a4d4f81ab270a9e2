#include "socket_api.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace tarnelo::sim {
namespace {

// The port and the address are both converted to network byte order. INADDR_LOOPBACK keeps every
// socket off other interfaces.
sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

#ifdef _WIN32

// call_once runs WSAStartup a single time across threads. Its result is kept, so every later call
// throws again if the first start failed.
void startSockets() {
    static std::once_flag once;
    static int result = 0;
    std::call_once(once, [] {
        WSADATA data;
        result = WSAStartup(MAKEWORD(2, 2), &data);
    });
    if (result != 0) {
        throw std::runtime_error("cannot start Winsock");
    }
}

// Calls startSockets itself, so callers need not start Winsock first.
Socket listenOnLoopback(int port, int& bound) {
    startSockets();
    const Socket fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd == INVALID_SOCKET) {
        throw std::runtime_error("socket: " + lastSocketError());
    }
    // SO_REUSEADDR on Windows would let a second server take a port in use;
    // SO_EXCLUSIVEADDRUSE is the safe default there.
    const BOOL on = TRUE;
    ::setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                 sizeof on);
    sockaddr_in address = loopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 128) != 0) {
        // The error text is taken before closesocket runs, because closesocket could overwrite the
        // last error.
        const std::string error = lastSocketError();
        ::closesocket(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 error);
    }
    // getsockname reports the port the system actually bound, which is how a request for port 0
    // learns its real port.
    int length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    bound = ntohs(address.sin_port);
    return fd;
}

Socket acceptConnection(Socket listener) {
    const Socket client = ::accept(listener, nullptr, nullptr);
    if (client != INVALID_SOCKET) {
        // Sends must not block, so that a stop is noticed while a client does not read.
        u_long nonBlocking = 1;
        ::ioctlsocket(client, FIONBIO, &nonBlocking);
    }
    return client;
}

Socket connectToLoopback(int port) {
    startSockets();
    const Socket fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd == INVALID_SOCKET) {
        return kNoSocket;
    }
    const sockaddr_in address = loopbackAddress(port);
    // On failure the socket is closed here, so the caller only has to check for kNoSocket.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(fd);
        return kNoSocket;
    }
    return fd;
}

void closeSocket(Socket socket) {
    ::closesocket(socket);
}

void shutdownSocket(Socket socket) {
    ::shutdown(socket, SD_BOTH);
}

int pollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    return ::WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
    return ::recv(socket, buffer, static_cast<int>(size), 0);
}

long sendSome(Socket socket, const char* data, std::size_t size) {
    return ::send(socket, data, static_cast<int>(size), 0);
}

// Must follow the failed sendSome directly, because WSAGetLastError reflects the thread's most
// recent Winsock call.
bool sendShouldRetry() {
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

std::string lastSocketError() {
    return "Winsock error " + std::to_string(WSAGetLastError());
}

#else

// POSIX sockets need no library start, so this does nothing.
void startSockets() {}

Socket listenOnLoopback(int port, int& bound) {
    // SOCK_CLOEXEC keeps the listening socket out of any child process started with exec.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket: " + lastSocketError());
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 128) != 0) {
        const std::string error = lastSocketError();
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 error);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    bound = ntohs(address.sin_port);
    return fd;
}

Socket acceptConnection(Socket listener) {
    // Unlike the Windows path, this leaves the socket blocking. sendSome instead asks for a
    // non-blocking send on each call with MSG_DONTWAIT.
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

Socket connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kNoSocket;
    }
    const sockaddr_in address = loopbackAddress(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return kNoSocket;
    }
    return fd;
}

void closeSocket(Socket socket) {
    ::close(socket);
}

void shutdownSocket(Socket socket) {
    ::shutdown(socket, SHUT_RDWR);
}

int pollSockets(PollEntry* entries, std::size_t count, int timeoutMs) {
    int n;
    do {
        // EINTR is retried. Any other error, and a timeout result of 0, is returned to the caller
        // as is.
        n = ::poll(entries, count, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n;
}

long receiveSome(Socket socket, char* buffer, std::size_t size) {
    return ::recv(socket, buffer, size, 0);
}

long sendSome(Socket socket, const char* data, std::size_t size) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of SIGPIPE.
    // MSG_DONTWAIT makes a full send buffer fail with EAGAIN.
    return ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool sendShouldRetry() {
    // EAGAIN and EWOULDBLOCK may share a value; both are tested for systems where they differ.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

std::string lastSocketError() {
    return std::strerror(errno);
}

#endif

}  // namespace tarnelo::sim
