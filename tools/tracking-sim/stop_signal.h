#pragma once
// A one-way "stop now" flag that blocking socket code can wait on with poll().

#include <atomic>
#include <chrono>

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
    // A descriptor that becomes readable once triggered; put it in every poll set.
    int fd() const { return pipe_[0]; }
    // Sleeps for the duration or until triggered; true when triggered.
    bool waitFor(std::chrono::milliseconds duration) const;

private:
    int pipe_[2] = {-1, -1};
    std::atomic<bool> triggered_{false};
};

}  // namespace tarnelo::sim
