/*
 * Runs a batch of waybill queries on a thread of its own. QueryRunner owns the thread and a
 * QueryWorker moved onto it; start() reaches the worker through a signal, which crosses the thread
 * as a queued call. The worker's SignalSink turns the batch's reports into worker signals, and
 * QueryRunner re-emits them on the window thread. A cancel flag, set by stop() or the destructor,
 * is given to the worker, and running_ keeps a second run from starting until runEnded comes back.
 */
#include "shell/query_runner.h"

#include <exception>

#include "engine/batch_run.h"

namespace tarnelo {

namespace {

// Forwards the engine's reports as signals of the worker (queued to the window thread).
class SignalSink : public BatchSink {
public:
    explicit SignalSink(QueryWorker& worker) : worker_(worker) {}

    // The count is kept so that runEnded can report it, whether the run finishes, stops or throws.
    void runStarted(int numberCount) override {
        count_ = numberCount;
        emit worker_.runStarted(numberCount);
    }
    void numberStarted(int position, const std::string& number) override {
        emit worker_.numberStarted(position, QString::fromStdString(number));
    }
    void rowFinished(const ResultRow& row) override { emit worker_.rowFinished(row); }
    // Finished and stopped runs only update the count; the single runEnded sent after the batch
    // returns carries it.
    void runFinished(int numberCount) override { count_ = numberCount; }
    void runStopped(int, int numberCount) override { count_ = numberCount; }
    void carrierListFailed() override { emit worker_.carrierListFailed(); }

    int count() const { return count_; }

private:
    QueryWorker& worker_;
    int count_ = 0;
};

}  // namespace

void QueryWorker::run(const QString& waybillText, int jobs) {
    SignalSink sink(*this);
    // Any std::exception from building or running the batch is swallowed, so runEnded is still
    // emitted and the runner's running_ is cleared.
    try {
        BatchRun batch(config_, carriers_);
        batch.setJobs(jobs);
        batch.run(waybillText.toStdString(), sink, cancel_);
    } catch (const std::exception&) {
        // The rows handed out so far stand; the window must return to idle regardless.
    }
    emit runEnded(sink.count());
}

QueryRunner::QueryRunner(ServiceConfig config, QObject* parent) : QObject(parent) {
    // Registering ResultRow lets it travel through the queued rowFinished connection between the
    // threads.
    qRegisterMetaType<tarnelo::ResultRow>();
    thread_.setObjectName(QStringLiteral("query-worker"));
    worker_ = new QueryWorker(std::move(config), cancel_);
    worker_->moveToThread(&thread_);
    // The worker has no parent, so it is deleted on its own thread once that thread's event loop
    // ends.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(this, &QueryRunner::runRequested, worker_, &QueryWorker::run);
    connect(worker_, &QueryWorker::runStarted, this, &QueryRunner::runStarted);
    connect(worker_, &QueryWorker::numberStarted, this, &QueryRunner::numberStarted);
    connect(worker_, &QueryWorker::rowFinished, this, &QueryRunner::rowFinished);
    connect(worker_, &QueryWorker::carrierListFailed, this, &QueryRunner::carrierListFailed);
    connect(worker_, &QueryWorker::runEnded, this, [this](int count) {
        running_ = false;
        emit runEnded(count);
    });
    thread_.start();
}

QueryRunner::~QueryRunner() {
    // Cancel is raised before quitting so that a running batch is asked to stop; wait() then
    // blocks until the thread has ended.
    cancel_ = true;
    thread_.quit();
    thread_.wait();
}

bool QueryRunner::start(const QString& waybillText) {
    // Refuses a second run while one is in flight; running_ is cleared only when runEnded comes
    // back from the worker.
    if (running_) {
        return false;
    }
    running_ = true;
    // A cancel left over from stopping an earlier run is cleared before the request is sent, so it
    // cannot stop this run.
    cancel_ = false;
    emit runRequested(waybillText, jobs_);
    return true;
}

void QueryRunner::stop() {
    if (running_) {
        cancel_ = true;
    }
}

}  // namespace tarnelo
