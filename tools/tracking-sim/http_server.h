#pragma once
// A small HTTP/1.1 server on 127.0.0.1 built straight on the system's sockets: one thread accepts
// on every listening port, each connection gets a thread of its own. It keeps request
// headers in the order they arrived, which is what the request log needs.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "http_message.h"
#include "socket_api.h"
#include "stop_signal.h"

namespace tarnelo::sim {

class HttpServer {
public:
    // Called on the connection's thread for every complete request; port is the listening
    // port the request came in on.
    using Handler = std::function<Reply(const Request& request, int port)>;

    HttpServer(const StopSignal& stop, Handler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1:port (0 picks a free port) and returns the bound port; throws
    // std::runtime_error when the port cannot be had.
    int addListener(int port);
    void start();
    // Returns once the stop signal has been triggered and every thread has ended.
    void join();

private:
    struct Listener {
        Socket fd;
        int port;
    };

    void acceptLoop();
    void serveConnection(Socket fd, int port);
    void reapFinished();

    const StopSignal& stop_;
    Handler handler_;
    std::vector<Listener> listeners_;
    std::thread acceptThread_;

    std::mutex mutex_;
    std::map<std::uint64_t, std::thread> connections_;
    std::vector<std::uint64_t> finished_;
    std::uint64_t nextId_ = 0;
};

}  // namespace tarnelo::sim
