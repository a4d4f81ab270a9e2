/*
 * Builds the stop flag from an atomic and a readable descriptor: a non-blocking pipe on POSIX, or
 * a connected loopback socket pair on Windows. trigger sets the flag and writes one byte, which
 * wakes every poll that includes fd(). waitFor sleeps on that descriptor until a deadline.
 */
#include "stop_signal.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <stdexcept>

namespace tarnelo::sim {

#ifdef _WIN32

StopSignal::StopSignal() {
    int port = 0;
    const Socket listener = listenOnLoopback(0, port);
    writeEnd_ = connectToLoopback(port);
    // accept runs only after connect succeeded. The pending connection is already queued, so
    // accept returns at once, and the listener is closed because only the pair is needed.
    readEnd_ = writeEnd_ == kNoSocket ? kNoSocket : ::accept(listener, nullptr, nullptr);
    closeSocket(listener);
    if (readEnd_ == kNoSocket) {
        if (writeEnd_ != kNoSocket) {
            closeSocket(writeEnd_);
        }
        throw std::runtime_error("cannot create the stop socket pair");
    }
}

#else

StopSignal::StopSignal() {
    int ends[2];
    // O_NONBLOCK keeps the single write in trigger from ever blocking.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the stop pipe");
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

#endif

StopSignal::~StopSignal() {
    closeSocket(readEnd_);
    closeSocket(writeEnd_);
}

void StopSignal::trigger() {
    // exchange lets only the first caller write, so at most one byte is ever sent.
    if (!triggered_.exchange(true)) {
        // The byte is never read, so the read end stays readable for every poller.
        const char byte = 1;
#ifdef _WIN32
        ::send(writeEnd_, &byte, 1, 0);
#else
        [[maybe_unused]] auto written = ::write(writeEnd_, &byte, 1);
#endif
    }
}

bool StopSignal::waitFor(std::chrono::milliseconds duration) const {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    // Each pass rechecks the flag and the deadline, since a poll can return early on a signal or
    // time out just before the trigger.
    while (!triggered()) {
        // Rounded up: rounding down would cut every wait short by up to a millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        PollEntry p{readEnd_, POLLIN, 0};
        pollSockets(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace tarnelo::sim
