#include "cli/progress_display.h"

#include "cli/progress_line.h"
#include "cli/row_output.h"

namespace tarnelo::cli {

ProgressDisplay::ProgressDisplay(std::FILE* stream) : stream_(stream) {
    ticker_ = std::thread([this] { tick(); });
}

ProgressDisplay::~ProgressDisplay() {
    finish();
}

void ProgressDisplay::setTotal(int total) {
    std::lock_guard lock(mutex_);
    total_ = total;
    drawLocked();
}

void ProgressDisplay::numberStarted(const std::string& number) {
    std::lock_guard lock(mutex_);
    number_ = escapeCell(number);
    drawLocked();
}

void ProgressDisplay::rowDone() {
    std::lock_guard lock(mutex_);
    ++done_;
    drawLocked();
}

void ProgressDisplay::finish() {
    {
        std::lock_guard lock(mutex_);
        if (finished_) {
            return;
        }
        clearLocked();
        finished_ = true;
    }
    wake_.notify_all();
    ticker_.join();
}

void ProgressDisplay::drawLocked() {
    if (finished_) {
        return;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    const std::string line = progressLine(done_, total_, number_, elapsed.count());
    std::fprintf(stream_, "\r%s\x1b[K", line.c_str());
    std::fflush(stream_);
}

void ProgressDisplay::clearLocked() {
    if (finished_) {
        return;
    }
    std::fputs("\r\x1b[K", stream_);
    std::fflush(stream_);
}

void ProgressDisplay::tick() {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        wake_.wait_for(lock, std::chrono::milliseconds(500));
        drawLocked();
    }
}

}  // namespace tarnelo::cli
