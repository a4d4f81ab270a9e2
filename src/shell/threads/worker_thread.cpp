#include "shell/threads/worker_thread.h"

#include <QSemaphore>

namespace tarnelo {

WorkerThread::WorkerThread(const QString& name) : context_(new QObject) {
    thread_.setObjectName(name);
    context_->moveToThread(&thread_);
    // Deleted on its own thread once the event loop has stopped.
    QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_.start();
}

WorkerThread::~WorkerThread() {
    Q_ASSERT(QThread::currentThread() != &thread_);
    // Queued behind every task posted so far, so they all run first.
    QMetaObject::invokeMethod(
        context_, [this] { thread_.quit(); }, Qt::QueuedConnection);
    thread_.wait();
}

void WorkerThread::post(std::function<void()> task) {
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void WorkerThread::waitForPosted() {
    Q_ASSERT(QThread::currentThread() != &thread_);
    QSemaphore done;
    post([&done] { done.release(); });
    done.acquire();
}

void WorkerThread::adopt(QObject* worker) {
    worker->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
}

void WorkerThread::postWithReply(std::function<void()> task, QObject* receiver,
                                 std::function<void()> reply) {
    // Made here, where the receiver is known to be alive; Qt drops the connection, and any
    // reply already queued, when the receiver is destroyed.
    auto* relay = new detail::ReplyRelay;
    QObject::connect(relay, &detail::ReplyRelay::replied, receiver, std::move(reply),
                     Qt::QueuedConnection);
    relay->moveToThread(&thread_);
    post([relay, task = std::move(task)] {
        task();
        emit relay->replied();
        delete relay;
    });
}

}  // namespace tarnelo
