#pragma once
// Runs a batch query on a worker thread. The run's end and a carrier list that failed to
// load reach the thread that owns the runner by queued signals; its progress and finished rows wait
// in the runner until that thread takes them (takeReports), so that a window showing them once a
// frame is not woken for every row. One run at a time; destroying the runner cancels a run in
// progress and joins the thread.

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "engine/carrier_list_cache.h"
#include "engine/carrier_override.h"
#include "engine/result_row.h"
#include "engine/service_config.h"
#include "shell/run/carrier_choice.h"
#include "shell/run/run_reports.h"
#include "shell/threads/worker_thread.h"

namespace tarnelo {

// What a run is asked to do besides its numbers.
struct RunOptions {
    int jobs = 1;
    CarrierOverrides carrierOverrides;
};

}  // namespace tarnelo

Q_DECLARE_METATYPE(tarnelo::RunOptions)

namespace tarnelo {

// Lives on the worker thread; run() blocks that thread for the whole batch.
class QueryWorker : public QObject {
    Q_OBJECT

public:
    QueryWorker(ServiceConfig config, const std::atomic<bool>& cancel, RunReportBox& reports)
        : config_(std::move(config)), cancel_(cancel), reports_(reports) {}

public slots:
    void run(const QString& waybillText, const tarnelo::RunOptions& options);

signals:
    void carrierListFailed();
    // A copy of the loaded carrier list, sent after each run that has one.
    void carriersLoaded(const QList<tarnelo::CarrierChoice>& carriers);
    // Sent once per run, also when the run was cancelled or failed: `stopped` says whether
    // the engine stopped before the last number (a stop asked for after the last row is
    // not a stopped run).
    void runEnded(int numberCount, bool stopped);

private:
    ServiceConfig config_;
    const std::atomic<bool>& cancel_;
    RunReportBox& reports_;
    CarrierListCache carriers_;  // loaded once, kept for the program's life
    bool carriersSent_ = false;
};

class QueryRunner : public QObject {
    Q_OBJECT

public:
    explicit QueryRunner(ServiceConfig config, QObject* parent = nullptr);
    ~QueryRunner() override;

    bool isRunning() const { return running_; }

    // Numbers in flight at once for the runs started from now on (1 to 8; 1 by default).
    void setJobs(int jobs) { options_.jobs = jobs; }
    // Carriers the user chose for particular numbers, for the runs started from now on.
    void setCarrierOverrides(CarrierOverrides overrides) {
        options_.carrierOverrides = std::move(overrides);
    }
    // The carrier list as last loaded by a run; empty until one has loaded it.
    const QList<CarrierChoice>& carriers() const { return carriers_; }

    // Starts a run over `waybillText` unless one is in progress; false when ignored.
    bool start(const QString& waybillText);
    // Asks the run in progress to end: the request in flight gives up, no further number
    // starts, and runEnded follows as for any run.
    void stop();
    // Stops the run in progress and waits for the worker thread to end; its end is still to
    // be delivered (by the event loop, or at once with QCoreApplication::sendPostedEvents
    // for this object). Nothing can run after this.
    void stopAndWait();
    // The rows finished and the number started since the last call; those of a run are all
    // there by the time its runEnded is delivered.
    RunReports takeReports() { return reports_.take(); }

signals:
    // The carrier list could not be loaded: rows of this run carry no carrier name.
    void carrierListFailed();
    void runEnded(int numberCount, bool stopped);
    // Internal: carries the request to the worker thread.
    void runRequested(const QString& waybillText, const tarnelo::RunOptions& options);

private:
    std::atomic<bool> cancel_{false};
    RunReportBox reports_;
    // Its deleter ends the thread after the run in progress and waits for it; the worker
    // is deleted on the thread as it ends.
    std::unique_ptr<WorkerThread> thread_;
    QueryWorker* worker_ = nullptr;
    bool running_ = false;
    RunOptions options_;
    QList<CarrierChoice> carriers_;
};

}  // namespace tarnelo
