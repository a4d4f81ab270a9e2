#include "shell/run/query_runner.h"

#include <exception>

#include "engine/batch_run.h"

namespace tarnelo {

namespace {

// Leaves the engine's progress and rows in the report box; the carrier list's failure goes
// as a signal of the worker (queued to the window thread).
class ReportSink : public BatchSink {
public:
    ReportSink(QueryWorker& worker, RunReportBox& reports) : worker_(worker), reports_(reports) {}

    void runStarted(int numberCount) override { count_ = numberCount; }
    void numberStarted(int position, const std::string& number) override {
        reports_.numberStarted({position, count_, QString::fromStdString(number)});
    }
    void rowFinished(const ResultRow& row) override { reports_.rowFinished(row); }
    void runFinished(int numberCount) override {
        count_ = numberCount;
        finished_ = true;
    }
    void runStopped(int, int numberCount) override { count_ = numberCount; }
    void carrierListFailed() override { emit worker_.carrierListFailed(); }

    int count() const { return count_; }
    // Whether the engine went through every number; a run that failed counts as stopped.
    bool finished() const { return finished_; }

private:
    QueryWorker& worker_;
    RunReportBox& reports_;
    int count_ = 0;
    bool finished_ = false;
};

}  // namespace

void QueryWorker::run(const QString& waybillText, const RunOptions& options) {
    // Whatever an earlier run left untaken is not this run's.
    reports_.clear();
    ReportSink sink(*this, reports_);
    try {
        BatchRun batch(config_, carriers_);
        batch.setJobs(options.jobs);
        batch.setCarrierOverrides(options.carrierOverrides);
        batch.run(waybillText.toStdString(), sink, cancel_);
    } catch (const std::exception&) {
        // The rows handed out so far stand; the window must return to idle regardless.
    }
    // The list is loaded once for the program's life; the window needs one copy of it.
    if (const std::optional<CarrierTable> table =
            carriersSent_ ? std::nullopt : carriers_.table()) {
        carriersSent_ = true;
        QList<CarrierChoice> carriers;
        carriers.reserve(static_cast<qsizetype>(table->entries().size()));
        for (const CarrierEntry& entry : table->entries()) {
            carriers.append(
                {QString::fromStdString(entry.code), QString::fromStdString(entry.name)});
        }
        emit carriersLoaded(carriers);
    }
    emit runEnded(sink.count(), !sink.finished());
}

QueryRunner::QueryRunner(ServiceConfig config, QObject* parent) : QObject(parent) {
    qRegisterMetaType<tarnelo::RunOptions>();
    qRegisterMetaType<QList<tarnelo::CarrierChoice>>();
    thread_ = std::make_unique<WorkerThread>(QStringLiteral("query-worker"));
    worker_ = new QueryWorker(std::move(config), cancel_, reports_);
    thread_->adopt(worker_);
    connect(this, &QueryRunner::runRequested, worker_, &QueryWorker::run);
    connect(worker_, &QueryWorker::carrierListFailed, this, &QueryRunner::carrierListFailed);
    connect(worker_, &QueryWorker::carriersLoaded, this,
            [this](const QList<CarrierChoice>& carriers) { carriers_ = carriers; });
    connect(worker_, &QueryWorker::runEnded, this, [this](int count, bool stopped) {
        running_ = false;
        emit runEnded(count, stopped);
    });
}

QueryRunner::~QueryRunner() {
    stopAndWait();
}

void QueryRunner::stopAndWait() {
    cancel_ = true;
    // A run asked for but not yet begun still goes through, cancelled at once, so that
    // every start is followed by runEnded.
    thread_.reset();
    worker_ = nullptr;
}

bool QueryRunner::start(const QString& waybillText) {
    if (running_) {
        return false;
    }
    running_ = true;
    cancel_ = false;
    emit runRequested(waybillText, options_);
    return true;
}

void QueryRunner::stop() {
    if (running_) {
        cancel_ = true;
    }
}

}  // namespace tarnelo
