#pragma once
// The few socket calls tracking-sim makes, the same on POSIX sockets and Winsock.

#include <cstddef>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <poll.h>
#endif

namespace tarnelo::sim {

#ifdef _WIN32
using Socket = SOCKET;
inline const Socket kNoSocket = INVALID_SOCKET;
using PollEntry = WSAPOLLFD;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
using PollEntry = pollfd;
#endif

// Starts the socket library where one must be started (Winsock); throws
// std::runtime_error when it cannot be.
void startSockets();

// A TCP socket listening on 127.0.0.1:port (0 picks a free port); `bound` gets the port.
// Throws std::runtime_error when the port cannot be had.
Socket listenOnLoopback(int port, int& bound);
// The next waiting connection, set to non-blocking sends; kNoSocket when none came.
Socket acceptConnection(Socket listener);
// A connection to 127.0.0.1:port; kNoSocket on failure.
Socket connectToLoopback(int port);
void closeSocket(Socket socket);
void shutdownSocket(Socket socket);

// poll() / WSAPoll(), resumed when a signal cuts it short.
int pollSockets(PollEntry* entries, std::size_t count, int timeoutMs);

// recv() and a send that neither blocks nor raises SIGPIPE; both return what the system
// call returns (-1 on error).
long receiveSome(Socket socket, char* buffer, std::size_t size);
long sendSome(Socket socket, const char* data, std::size_t size);
// After a failed sendSome: true when the send would have blocked or was interrupted.
bool sendShouldRetry();

std::string lastSocketError();

}  // namespace tarnelo::sim
