#pragma once
// Keeps the waybill-list file in step with the input box without ever making the window
// thread wait on the disk: an edit schedules a save 500 ms after the last keystroke, a
// run and the end of the program save at once, and every write happens on one worker
// thread in order (the newest text wins; texts overtaken while a write runs are skipped).
// It also guards what is on disk: a file that could not be read as it is, or whose
// encoding was a guess that saving would turn into GB18030, gets a .bak copy before the
// first save, and one that cannot be opened is not saved over.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <functional>

#include "shell/list_file/waybill_list_file.h"
#include "shell/threads/worker_thread.h"

namespace tarnelo {

class WaybillListSaver : public QObject {
    Q_OBJECT

public:
    static constexpr int kSaveDelayMs = 500;

    // `currentText` gives the box's text; it is called on the window thread only, when a
    // save is due, so it should be cheap: paragraph and line separators (U+2029, U+2028)
    // may stand for line breaks and are turned into "\n" on the worker.
    WaybillListSaver(WaybillListFile file, std::function<QString()> currentText,
                     QObject* parent = nullptr);
    // Writes what is still pending and waits for it.
    ~WaybillListSaver() override;

    const WaybillListFile& file() const { return file_; }

    // At start-up: removes temporaries of an interrupted save and reads the list. When the
    // file needs care (copy before saving, or no saving at all), `message` says so for
    // the status line.
    WaybillListRead readAtStart(QString* message);
    // The same on the worker thread, for a long list: `done` gets the read and the message
    // (empty when there is none) on `receiver`'s thread; nothing comes if the receiver is
    // gone by then. Saves asked for later wait for the read.
    void readAtStartInBackground(QObject* receiver,
                                 std::function<void(WaybillListRead, QString)> done);

    // The user changed the text: save kSaveDelayMs after the last change.
    void textEdited();
    // Save the current text now (before a run).
    void saveNow();
    // Save the current text now and wait until it is on disk (the program is ending).
    void finish();
    // Waits until every save asked for so far has been written or has failed.
    void waitUntilIdle();

signals:
    // A line for the status label: a failed save, a copy made of an unreadable file.
    void statusMessage(const QString& text);

private:
    enum class Guard { None, BackUpFirst, RefuseUntilReadable };

    // The list as read at start, and how the file must be guarded from then on.
    struct StartRead {
        WaybillListRead read;
        QString message;  // for the status line; empty when all is well
        Guard guard = Guard::None;
        QString backUpNote;
    };
    StartRead readFile() const;  // on any thread

    void enqueue(QString text);
    // On the worker: writes `text` unless a newer save is queued; the status lines to show.
    QStringList write(quint64 save, QString text);
    void writeGuarded(const QString& text, QStringList& lines);

    WaybillListFile file_;
    std::function<QString()> currentText_;
    QTimer delay_;
    Guard guard_ = Guard::None;           // the worker's
    QString backUpNote_;                  // the worker's: why the copy is made, for the status line
    std::atomic<quint64> newestSave_{0};  // the save asked for last; older ones queued are skipped
    WorkerThread worker_;  // last: ends, after the pending saves, before the rest goes
};

}  // namespace tarnelo
