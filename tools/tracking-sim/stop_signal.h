#pragma once
// A one-way "stop now" flag that blocking socket code can wait on with poll().

#include <atomic>
#include <chrono>

#include "socket_api.h"

namespace tarnelo::sim {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Safe to call from any thread, more than once.
    void trigger();
    bool triggered() const { return triggered_.load(); }
    // Becomes readable once triggered; put it in every poll set.
    Socket fd() const { return readEnd_; }
    // Sleeps for the duration or until triggered; true when triggered.
    bool waitFor(std::chrono::milliseconds duration) const;

private:
    // A pipe on POSIX; on Windows, where WSAPoll takes sockets only, a connected pair of
    // loopback sockets.
    Socket readEnd_ = kNoSocket;
    Socket writeEnd_ = kNoSocket;
    std::atomic<bool> triggered_{false};
};

}  // namespace tarnelo::sim
