#include "stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace tarnelo::sim {

StopSignal::StopSignal() {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the stop pipe");
    }
}

StopSignal::~StopSignal() {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void StopSignal::trigger() {
    if (!triggered_.exchange(true)) {
        // The byte is never read, so the read end stays readable for every poller.
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(pipe_[1], &byte, 1);
    }
}

bool StopSignal::waitFor(std::chrono::milliseconds duration) const {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (!triggered()) {
        // Rounded up: rounding down would cut every wait short by up to a millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{fd(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace tarnelo::sim
