/*
 * Each method holds the one mutex for its whole body, so the worker's writes and the window's take
 * never interleave.
 */
#include "shell/run/run_reports.h"

#include <utility>

namespace tarnelo {

void RunReportBox::clear() {
    const std::lock_guard lock(mutex_);
    reports_ = {};
}

void RunReportBox::numberStarted(RunReports::Progress progress) {
    const std::lock_guard lock(mutex_);
    // Only the latest progress is kept; a later start replaces one not yet taken.
    reports_.progress = std::move(progress);
}

void RunReportBox::rowFinished(const ResultRow& row) {
    const std::lock_guard lock(mutex_);
    reports_.rows.push_back(row);
}

RunReports RunReportBox::take() {
    const std::lock_guard lock(mutex_);
    // Hands over everything gathered and leaves the box empty for the next look.
    return std::exchange(reports_, {});
}

}  // namespace tarnelo
