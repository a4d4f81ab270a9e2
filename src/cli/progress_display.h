#pragma once
// Keeps the progress line on standard error up to date while a run works, redrawing it
// every half second so the elapsed time moves during slow requests.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace tarnelo::cli {

class ProgressDisplay {
public:
    explicit ProgressDisplay(std::FILE* stream);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    void setTotal(int total);
    void numberStarted(const std::string& number);
    void rowDone();

    // Runs `write` with the progress line wiped, then draws the line again, so other output
    // on the same terminal never mixes with it.
    template <typename Write>
    void withLineCleared(Write&& write) {
        std::lock_guard lock(mutex_);
        clearLocked();
        write();
        drawLocked();
    }

    // Wipes the line for good and stops redrawing.
    void finish();

private:
    void drawLocked();
    void clearLocked();
    void tick();

    std::FILE* stream_;
    const bool erases_;           // the terminal acts on ESC[K
    std::size_t drawnWidth_ = 0;  // columns of the line on screen, when it does not
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    int total_ = 0;
    int done_ = 0;
    std::string number_;
    std::thread ticker_;
};

}  // namespace tarnelo::cli
