#pragma once
// Keeps the rows of the last run between starts of the program: reads the results file
// once at start and writes it at the end of every run. Writing happens on a thread of its
// own so that a long list never holds up the window; writes are done one after another in
// the order asked, and the last one reaches the disk before the keeper goes away. A failed
// write (disk full, folder not writable) is told once, until a write succeeds again.

#include <QObject>
#include <QString>
#include <optional>

#include "results/results_store.h"
#include "shell/threads/worker_thread.h"

namespace tarnelo {

// The results file in the user's data folder.
QString defaultResultsPath();

class ResultsKeeper : public QObject {
    Q_OBJECT

public:
    // An empty path keeps nothing: load finds no file and save writes none.
    explicit ResultsKeeper(QString path, QObject* parent = nullptr);
    ~ResultsKeeper() override;
    ResultsKeeper(const ResultsKeeper&) = delete;
    ResultsKeeper& operator=(const ResultsKeeper&) = delete;

    bool keepsResults() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }

    ResultsLoad load(WallClock::time_point now) const;
    // Writes in the background; a failed write leaves the previous file as it was.
    void save(SavedResults results);
    // Waits for the writes asked for so far; a failure they met is then waiting in this
    // object's queue, to be told by the event loop.
    void finish();

signals:
    // A line for the status label: the results could not be written, and why.
    void saveFailed(const QString& text);

private:
    // On the writer: the status line to show, when there is one to show.
    std::optional<QString> write(const SavedResults& results);

    QString path_;
    bool failureTold_ = false;  // the writer's
    WorkerThread writer_;       // last: ends, after the pending writes, before the rest goes
};

}  // namespace tarnelo
