#include "shell/run/results_keeper.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>
#include <utility>

namespace tarnelo {

namespace {

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace

QString defaultResultsPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("last-results.json"));
}

ResultsKeeper::ResultsKeeper(QString path) : path_(std::move(path)) {
    // One writer: saves land in the order they were asked for.
    writer_.setMaxThreadCount(1);
    writer_.setObjectName(QStringLiteral("results-writer"));
}

ResultsKeeper::~ResultsKeeper() {
    finish();
}

ResultsLoad ResultsKeeper::load(WallClock::time_point now) const {
    if (!keepsResults()) {
        return {};
    }
    return loadResults(toPath(path_), now);
}

void ResultsKeeper::save(SavedResults results) {
    if (!keepsResults()) {
        return;
    }
    auto kept = std::make_shared<SavedResults>(std::move(results));
    const std::filesystem::path file = toPath(path_);
    writer_.start([kept, file] {
        // A failed write keeps the previous file; the next run tries again.
        (void)saveResults(file, *kept);
    });
}

void ResultsKeeper::finish() {
    writer_.waitForDone();
}

}  // namespace tarnelo
