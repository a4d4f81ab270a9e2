#pragma once
// The one way the window's code works off the window thread. Each owner (the query runner,
// the results keeper, the list saver, the feed reader, the start-up check) holds a
// WorkerThread as a member: an ordered lane of its own, so its tasks run one after another
// in the order posted and share the owner's worker-side state without locks (the feed
// reader keeps one lane per feed, so that a slow feed holds up only itself). Why this shape:
// - joined before the owner dies: the destructor runs what is still posted, then ends
//   the thread and waits for it, so a task never outlives the data it uses and a write
//   asked for at quit reaches the disk (an owner that must not wait on a slow task tells
//   the task to give up first, as the runner and the feed reader do with a cancel flag);
// - results by a queued call bound to a receiver: a task's result reaches the receiver's
//   thread through a queued connection, which Qt removes when the receiver is destroyed,
//   so the callback dies with its owner and never touches a widget from the worker;
// - a QObject worker that works for long (the batch run) is moved onto the lane and
//   talks by signals; it is deleted on the lane when the thread ends. What it reports
//   often (the run's rows) it may leave in a locked box of its owner instead, for the
//   window to take at its own pace (see run/run_reports.h).
// Tasks must not throw (as with any slot); catch inside and return what went wrong.

#include <QObject>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tarnelo {

namespace detail {

// Carries one task's result to its receiver: its signal is connected, queued, to the
// receiver, and the object is deleted on the worker once the signal is sent.
class ReplyRelay : public QObject {
    Q_OBJECT

signals:
    void replied();
};

}  // namespace detail

class WorkerThread {
public:
    // Starts the thread; `name` shows in debuggers and thread lists.
    explicit WorkerThread(const QString& name);
    // Runs every task posted so far, then ends the thread and waits for it. Not from a task.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `task` on the thread after every task posted before it. Any thread may post.
    void post(std::function<void()> task);

    // Runs `task` on the thread in order, then calls `callback` with its result (nothing for
    // a task returning void) on the thread `receiver` lives in, by a queued call bound to
    // `receiver`: when the receiver is destroyed first, the callback is dropped. The
    // receiver must be alive when this is called. Both must be copyable.
    template <typename Task, typename Callback>
    void post(Task task, QObject* receiver, Callback callback);

    // Blocks until every task posted so far has run; their callbacks are then waiting in
    // their receivers' queues. Not from a task.
    void waitForPosted();

    // Moves `worker` (which has no parent) onto the thread; it is deleted there when the
    // thread ends. Talk to it by queued signals and slots.
    void adopt(QObject* worker);

private:
    void postWithReply(std::function<void()> task, QObject* receiver, std::function<void()> reply);

    QThread thread_;
    QObject* context_ = nullptr;  // lives on the thread; tasks are queued calls to it
};

template <typename Task, typename Callback>
void WorkerThread::post(Task task, QObject* receiver, Callback callback) {
    using Result = std::invoke_result_t<Task&>;
    if constexpr (std::is_void_v<Result>) {
        postWithReply(std::move(task), receiver, std::move(callback));
    } else {
        // Written on the worker before the reply is queued, read on the receiver's thread
        // after it is delivered: the event queue orders the two.
        auto result = std::make_shared<std::optional<Result>>();
        postWithReply(
            [task = std::move(task), result]() mutable { result->emplace(task()); }, receiver,
            [callback = std::move(callback), result]() mutable { callback(std::move(**result)); });
    }
}

}  // namespace tarnelo
