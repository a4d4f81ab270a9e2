// The worker lane every part of the window uses: tasks in order off the caller's thread,
// results on the receiver's thread and never to a receiver that is gone, and a destructor
// that runs what was posted before it joins.

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "shell/threads/worker_thread.h"

using namespace tarnelo;

class WorkerThreadTest : public QObject {
    Q_OBJECT

private slots:
    void tasksRunInOrderOffTheCallersThread();
    void resultsArriveOnTheReceiversThread();
    void callbackDiesWithItsReceiver();
    void destructorRunsPendingTasksThenJoins();
};

// Tasks posted one after another run one after another, on the lane's own thread.
void WorkerThreadTest::tasksRunInOrderOffTheCallersThread() {
    WorkerThread lane(QStringLiteral("test-lane"));
    std::vector<int> seen;  // touched by the tasks only, read after they have run
    QThread* ranOn = nullptr;
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
        lane.post([&seen, &ranOn, i] {
            seen.push_back(i);
            ranOn = QThread::currentThread();
        });
        expected.push_back(i);
    }
    lane.waitForPosted();
    QCOMPARE(seen, expected);
    QVERIFY(ranOn != nullptr);
    QVERIFY(ranOn != QThread::currentThread());
}

// A task's result, or the news that a void task is done, is handed to the receiver on the
// receiver's thread, in the order the tasks ran.
void WorkerThreadTest::resultsArriveOnTheReceiversThread() {
    WorkerThread lane(QStringLiteral("test-lane"));
    QObject receiver;
    QStringList arrived;
    QList<QThread*> threads;
    for (int i = 0; i < 3; ++i) {
        lane.post([i] { return QString::number(i); }, &receiver,
                  [&](const QString& text) {
                      arrived << text;
                      threads << QThread::currentThread();
                  });
    }
    lane.post([] {}, &receiver,
              [&] {
                  arrived << QStringLiteral("done");
                  threads << QThread::currentThread();
              });
    QTRY_COMPARE(arrived, QStringList({"0", "1", "2", "done"}));
    QCOMPARE(threads, QList<QThread*>(4, QThread::currentThread()));
}

// A receiver destroyed while its task runs gets no call; another receiver still does.
void WorkerThreadTest::callbackDiesWithItsReceiver() {
    WorkerThread lane(QStringLiteral("test-lane"));
    QSemaphore gate;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    bool goneCalled = false;
    bool keptCalled = false;
    lane.post(
        [&gate] {
            gate.acquire();
            return 1;
        },
        gone.get(), [&goneCalled](int) { goneCalled = true; });
    lane.post([] { return 2; }, &kept, [&keptCalled](int) { keptCalled = true; });
    gone.reset();
    gate.release();
    QTRY_VERIFY(keptCalled);
    lane.waitForPosted();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!goneCalled);
}

// The destructor lets the tasks already posted run, in order, joins the thread and deletes
// an adopted worker object there.
void WorkerThreadTest::destructorRunsPendingTasksThenJoins() {
    std::vector<int> seen;
    auto lane = std::make_unique<WorkerThread>(QStringLiteral("test-lane"));
    auto* worker = new QObject;
    lane->adopt(worker);
    QThread* ranOn = nullptr;  // set by the first task, before the worker can be deleted
    bool workerDeletedOnLane = false;
    connect(worker, &QObject::destroyed,
            [&] { workerDeletedOnLane = QThread::currentThread() == ranOn; });
    lane->post([&] {
        // Still busy when the destructor starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seen.push_back(0);
        ranOn = QThread::currentThread();
    });
    QMetaObject::invokeMethod(
        worker, [&seen] { seen.push_back(1); }, Qt::QueuedConnection);
    lane->post([&seen] { seen.push_back(2); });
    lane.reset();
    QCOMPARE(seen, std::vector<int>({0, 1, 2}));
    QVERIFY(workerDeletedOnLane);
}

QTEST_MAIN(WorkerThreadTest)
#include "worker_thread_test.moc"
