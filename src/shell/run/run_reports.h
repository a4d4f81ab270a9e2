#pragma once
// A run's progress and finished rows on their way from the worker thread to the window:
// the worker leaves them in a box, and the window takes what gathered there once a frame.

#include <QString>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/result_row.h"

namespace tarnelo {

// What a run reported since the last look.
struct RunReports {
    // The number the run asks about now: its position (from 1) among the run's count.
    struct Progress {
        int position = 0;
        int numberCount = 0;
        QString number;
    };
    std::vector<ResultRow> rows;       // finished since the last look, in the run's order
    std::optional<Progress> progress;  // the last number started since the last look
};

// Where the worker leaves a run's reports for the owner's thread. Any thread may use it.
class RunReportBox {
public:
    void clear();
    void numberStarted(RunReports::Progress progress);
    void rowFinished(const ResultRow& row);
    RunReports take();

private:
    std::mutex mutex_;
    RunReports reports_;
};

}  // namespace tarnelo
