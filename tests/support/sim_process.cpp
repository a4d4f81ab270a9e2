#include "support/sim_process.h"
#include "support/exec_arguments.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <stdexcept>
#include <utility>

#ifndef TRACKING_SIM_PATH
#define TRACKING_SIM_PATH "tracking-sim"
#endif

namespace tarnelo::testing {
namespace {

// Reads one line from the pipe, giving up after the deadline.
bool readLine(int fd, std::string& line, int timeoutMs) {
    line.clear();
    char c = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        if (::read(fd, &c, 1) != 1) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line.push_back(c);
    }
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> extraArguments) {
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {TRACKING_SIM_PATH, "--port", "0"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());

    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        execArguments(std::move(args));
    }
    ::close(out[1]);

    std::string line;
    if (readLine(out[0], line, 10'000)) {
        int port = 0;
        if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
            port_ = port;
        }
        // Any further banner lines arrive right after the first one.
        while (readLine(out[0], line, 100)) {
            banner_.push_back(line);
        }
    }
    ::close(out[0]);
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string SimProcess::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace tarnelo::testing
