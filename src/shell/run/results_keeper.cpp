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
    : QObject(parent), path_(std::move(path)), writer_(QStringLiteral("results-writer")) {}

// The writer's destructor writes what is still pending before it ends.
ResultsKeeper::~ResultsKeeper() = default;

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
    // One writer: saves land in the order they were asked for. Told on the window thread;
    // dropped if the keeper is gone by then.
    auto kept = std::make_shared<const SavedResults>(std::move(results));
    writer_.post([this, kept] { return write(*kept); }, this,
                 [this](const std::optional<QString>& failure) {
                     if (failure) {
                         emit saveFailed(*failure);
                     }
                 });
}

std::optional<QString> ResultsKeeper::write(const SavedResults& results) {
    // A failed write keeps the previous file; the next run tries again.
    FileWriteError error;
    if (saveResults(toPath(path_), results, &error).empty()) {
        failureTold_ = false;
        return std::nullopt;
    }
    if (std::exchange(failureTold_, true)) {
        return std::nullopt;
    }
    std::string reason = writeFailureText(error);
    if (reason.empty()) {
        reason = error.reason;
    }
    return QStringLiteral("查询结果未能保存到 %1（%2），下次启动将看到更早的结果")
        .arg(QDir::toNativeSeparators(path_), QString::fromStdString(reason));
}

void ResultsKeeper::finish() {
    writer_.waitForPosted();
}

}  // namespace tarnelo
