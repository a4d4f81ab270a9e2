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

ResultsKeeper::ResultsKeeper(QString path, QObject* parent)
    : QObject(parent), path_(std::move(path)) {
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
    writer_.start([this, kept] { write(*kept); });
}

void ResultsKeeper::write(const SavedResults& results) {
    // A failed write keeps the previous file; the next run tries again.
    FileWriteError error;
    if (saveResults(toPath(path_), results, &error).empty()) {
        failureTold_ = false;
        return;
    }
    if (failureTold_.exchange(true)) {
        return;
    }
    std::string reason = writeFailureText(error);
    if (reason.empty()) {
        reason = error.reason;
    }
    const QString text = QStringLiteral("查询结果未能保存到 %1（%2），下次启动将看到更早的结果")
                             .arg(QDir::toNativeSeparators(path_), QString::fromStdString(reason));
    // Told on the window thread; dropped if the keeper is gone by then.
    QMetaObject::invokeMethod(
        this, [this, text] { emit saveFailed(text); }, Qt::QueuedConnection);
}

void ResultsKeeper::finish() {
    writer_.waitForDone();
}

}  // namespace tarnelo
