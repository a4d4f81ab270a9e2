/*
 * Keeps one progress line on a stream current, redrawn both on each progress call and by a ticker
 * thread that wakes every half second so the clock moves. Every field is shared by the caller's
 * thread and the ticker behind `mutex_`, and the `Locked` helpers expect it held. `finish` stops
 * drawing and joins the ticker; the destructor calls it, and a second call returns at once.
 */
#include "cli/progress_display.h"

#include "cli/console.h"
#include "cli/display_width.h"
#include "cli/progress_line.h"
#include "cli/row_output.h"

namespace tarnelo::cli {

ProgressDisplay::ProgressDisplay(std::FILE* stream)
    : stream_(stream), erases_(terminalErasesLines(stream)) {
    // Started in the body, after every other member is initialised, because `tick` locks `mutex_`
    // and reads the fields straight away.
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
        // Set only after `clearLocked`, which does nothing once `finished_` is true.
        finished_ = true;
    }
    wake_.notify_all();
    // Joined outside the lock, because the ticker needs `mutex_` to see `finished_` and leave its
    // loop.
    ticker_.join();
}

void ProgressDisplay::drawLocked() {
    if (finished_) {
        return;
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
    const std::string line = progressLine(done_, total_, number_, elapsed.count());
    if (erases_) {
        writeText(stream_, "\r" + line + "\x1b[K");
        return;
    }
    // Without "erase to the end of the line", blanks cover what a longer line left.
    const std::size_t width = displayWidth(line);
    // Example: a 30-column line over a 34-column one gets 4 blanks. The second "\r" + line then
    // leaves the cursor at the end of the new text.
    const std::size_t pad = width < drawnWidth_ ? drawnWidth_ - width : 0;
    writeText(stream_, "\r" + line + std::string(pad, ' ') + "\r" + line);
    drawnWidth_ = width;
}

void ProgressDisplay::clearLocked() {
    if (finished_) {
        return;
    }
    if (erases_) {
        writeText(stream_, "\r\x1b[K");
        return;
    }
    writeText(stream_, "\r" + std::string(drawnWidth_, ' ') + "\r");
    drawnWidth_ = 0;
}

void ProgressDisplay::tick() {
    std::unique_lock lock(mutex_);
    while (!finished_) {
        // The wait ends on `finish`'s notify or after 500 ms. Either way the loop redraws, and
        // `drawLocked` returns at once when finished.
        wake_.wait_for(lock, std::chrono::milliseconds(500));
        drawLocked();
    }
}

}  // namespace tarnelo::cli
