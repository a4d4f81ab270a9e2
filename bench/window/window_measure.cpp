// Measures the desktop window, offscreen, and prints the figures:
//  - the window thread's CPU time per row while 200 numbers are queried from tracking-sim
//    at 20 ms latency per request (targets: <= 0.8 ms on the program's first run, <= 0.5 ms
//    on later runs), in a run of its own with nothing of the benchmark's ticking on that
//    thread: the heartbeat below wakes the thread 100 times a second and would be counted
//    as the window's work; that time split into the run's beat per second (a run of one
//    slow number) and what is left per row; then the same once more for the next run of
//    the same numbers in the same window, as 自动查询 repeats it (the first run of a fresh
//    program also draws every glyph of the rows' texts for the first time and touches
//    fresh memory);
//  - responsiveness during a second, identical run: the longest gap between two ticks of a
//    10 ms heartbeat timer on the window thread (the window must never freeze; target: at
//    most 16 ms, a frame), beside the longest gap of the same heartbeat on the idle window
//    just before (the machine's own scheduling delay);
//  - start-up: from the program's main() to the main window's first paint, as the median
//    of several fresh processes.
//
//   window_measure [--numbers N] [--latency-ms MS] [--startups K]

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <numeric>
#include <vector>

#include "main_window_probe.h"
#include "shell/results_view/results_model.h"
#include "shell/skin/app_style.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

int argumentValue(const QStringList& arguments, const QString& name, int fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Reports the first paint of a widget.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && onPaint_) {
            auto done = std::move(onPaint_);
            onPaint_ = nullptr;
            done();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onPaint_;
};

// CPU time the calling thread has used, in ms: how busy the window thread really was,
// apart from waiting for a core on a loaded machine.
double threadCpuMs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
#else
    return 0;
#endif
}

// With WINDOW_MEASURE_SLOW=MS, names every event that kept the window thread busy for
// more than MS ms (20 when not a number): where a long gap comes from.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        // Only the window thread's events: the workers' threads deliver theirs here too.
        if ((!report_ && !countPaints_ && !countEvents_) || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        const int type = event->type();
        QString paintedArea;
        if (countPaints_ && type == QEvent::Paint) {
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            paintedArea = QStringLiteral("%1 \"%2\" %3x%4")
                              .arg(QString::fromLatin1(receiver->metaObject()->className()),
                                   receiver->objectName())
                              .arg(area.width())
                              .arg(area.height());
        }
        // Named before delivery: the receiver may be gone after it.
        const QString eventName =
            countEvents_ && depth_ == 0
                ? QStringLiteral("event %1 to %2")
                      .arg(type)
                      .arg(QString::fromLatin1(receiver->metaObject()->className()))
                : QString();
        // Named before delivery: the receiver may be gone after it.
        const QString slowName =
            report_ ? QStringLiteral("type %1, to %2 \"%3\"")
                          .arg(type)
                          .arg(QString::fromLatin1(receiver->metaObject()->className()),
                               receiver->objectName())
                    : QString();
        const double cpuBefore = report_ ? threadCpuMs() : 0;
        QElapsedTimer timer;
        timer.start();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!eventName.isEmpty()) {
            PaintCount& count = events_[eventName];
            ++count.times;
            count.ms += ms;
        }
        if (!paintedArea.isEmpty()) {
            PaintCount& count = paints_[paintedArea];
            ++count.times;
            count.ms += ms;
        }
        if (report_ && ms > slowMs_) {
            std::printf("  slow event: %.1f ms (%.1f ms of the thread's CPU), %s\n", ms,
                        threadCpuMs() - cpuBefore, qPrintable(slowName));
        }
        return handled;
    }
    // Prints, most costly first, which widgets were painted over which area and how often,
    // then which events the event loop delivered.
    void printPaints() const {
        std::vector<std::pair<QString, PaintCount>> sorted(paints_.begin(), paints_.end());
        sorted.insert(sorted.end(), events_.begin(), events_.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
        for (const auto& [area, count] : sorted) {
            std::printf("  painted %d times, %.1f ms in all: %s\n", count.times, count.ms,
                        qPrintable(area));
        }
    }
    void clearPaints() {
        paints_.clear();
        events_.clear();
    }

    bool report_ = qEnvironmentVariableIsSet("WINDOW_MEASURE_SLOW");
    double slowMs_ = qEnvironmentVariableIntValue("WINDOW_MEASURE_SLOW") > 1
                         ? qEnvironmentVariableIntValue("WINDOW_MEASURE_SLOW")
                         : 20;
    // With WINDOW_MEASURE_PAINTS=1, counts the paint events of the run: what is repainted.
    bool countPaints_ = qEnvironmentVariableIsSet("WINDOW_MEASURE_PAINTS");
    // With WINDOW_MEASURE_EVENTS=1, also counts the events the event loop delivered (those
    // sent from inside them are counted with them): what woke the window thread.
    bool countEvents_ = qEnvironmentVariableIsSet("WINDOW_MEASURE_EVENTS");

private:
    struct PaintCount {
        int times = 0;
        double ms = 0;
    };
    std::map<QString, PaintCount> paints_;
    std::map<QString, PaintCount> events_;
    int depth_ = 0;
};

// One fresh start: prints the milliseconds from main() to the window's first paint.
int measureOneStartUp(int argc, char* argv[], QElapsedTimer sinceMain) {
    QApplication app(argc, argv);
    applyAppStyle(app);
    QTemporaryDir dir;
    testing::RecordingMessageSink messages;
    ServiceConfig unreachable;  // nothing is queried during start-up
    unreachable.mainHost = unreachable.wechatHost = unreachable.mobileHost = "127.0.0.1:9";
    MainWindow window(MainWindowServices{
        unreachable, &messages, dir.filePath(QStringLiteral("快递单号.txt")), {}});
    FirstPaint firstPaint([&] {
        std::printf("%lld\n", static_cast<long long>(sinceMain.elapsed()));
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    window.installEventFilter(&firstPaint);
    window.startUp();
    window.show();
    return app.exec();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void measureStartUps(const QString& program, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--one-startup")});
        if (!child.waitForFinished(60000)) {
            child.kill();
            continue;
        }
        bool ok = false;
        const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (ok) {
            times.push_back(ms);
        }
    }
    if (times.empty()) {
        std::printf("start-up: no measurement\n");
        return;
    }
    std::printf(
        "start-up to first paint (offscreen, %zu runs): median %.0f ms, min %.0f ms, "
        "max %.0f ms\n",
        times.size(), median(times), *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()));
}

// What one run cost the window thread.
struct RunCost {
    double cpuMs = 0;
    double runMs = 0;
    int rows = 0;
};

enum class RunFigures {
    CpuPerRow,       // prints the window thread's CPU time per row
    Responsiveness,  // prints the heartbeat's gaps
    Quiet,           // prints nothing: the caller reads the returned cost
};

// One run of `numbers` numbers in a fresh window.
RunCost measureRun(int numbers, int latencyMs, RunFigures figures) {
    const bool withHeartbeat = figures == RunFigures::Responsiveness;
    testing::SimServer sim({QStringLiteral("--latency-ms"), QString::number(latencyMs)});
    if (!sim.running()) {
        std::printf("responsiveness: tracking-sim did not start\n");
        return {};
    }
    QTemporaryDir dir;
    testing::RecordingMessageSink messages;
    MainWindowServices services{
        sim.config(), &messages, dir.filePath(QStringLiteral("快递单号.txt")), {}};
    // The user watches the run with the pointer over the window, so edge auto-hide keeps
    // it where it is (offscreen the real pointer would park and reveal it on every tick).
    QWidget* watched = nullptr;
    services.edgeDesktop.pointer = [&watched] {
        return watched != nullptr ? watched->frameGeometry().center() : QPoint();
    };
    MainWindow window(std::move(services));
    watched = &window;
    window.startUp();
    {
        // Let the window appear and settle first: its first paint is start-up, not the run.
        QEventLoop settle;
        FirstPaint firstPaint([&] { QTimer::singleShot(300, &settle, &QEventLoop::quit); });
        window.installEventFilter(&firstPaint);
        window.show();
        settle.exec();
        window.removeEventFilter(&firstPaint);
    }

    QStringList list;
    for (int i = 0; i < numbers; ++i) {
        list << QStringLiteral("YT%1").arg(7500000000000LL + 7919LL * i);
    }
    window.setWaybillText(list.join(QLatin1Char('\n')));
    if (qEnvironmentVariableIsSet("WINDOW_MEASURE_NO_SLIDE")) {
        window.findChild<QCheckBox*>(QStringLiteral("选择框_派件提示开关"))->setChecked(false);
    }

    // The same heartbeat on the idle window first: what the machine's scheduling alone costs.
    double idleLongest = 0;
    if (withHeartbeat) {
        QElapsedTimer sinceIdleTick;
        QTimer idleBeat;
        idleBeat.setTimerType(Qt::PreciseTimer);
        idleBeat.setInterval(10);
        QObject::connect(&idleBeat, &QTimer::timeout, [&] {
            idleLongest =
                std::max(idleLongest, static_cast<double>(sinceIdleTick.nsecsElapsed()) / 1e6);
            sinceIdleTick.restart();
        });
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        sinceIdleTick.start();
        idleBeat.start();
        idle.exec();
    }

    QElapsedTimer run;
    std::vector<double> gaps;
    std::vector<double> at;  // when each gap ended, ms since the run started
    QElapsedTimer sinceTick;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        gaps.push_back(static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        at.push_back(static_cast<double>(run.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });

    auto* app = static_cast<TimingApplication*>(QCoreApplication::instance());
    double requestMs = 0;
    const auto runOnce = [&]() -> RunCost {
        app->clearPaints();
        QEventLoop loop;
        QObject::connect(&window, &MainWindow::queryFinished, &loop, &QEventLoop::quit);
        run.start();
        const double cpuAtStart = threadCpuMs();
        sinceTick.start();
        if (withHeartbeat) {
            heartbeat.start();
        }
        QElapsedTimer request;
        request.start();
        window.startQuery();
        requestMs = static_cast<double>(request.nsecsElapsed()) / 1e6;
        loop.exec();
        heartbeat.stop();
        return {threadCpuMs() - cpuAtStart, static_cast<double>(run.elapsed()),
                probe(window).fullResults()->rowCount()};
    };
    const RunCost first = runOnce();
    const double cpuMs = first.cpuMs;
    const double runMs = first.runMs;
    const int rows = first.rows;
    if (figures == RunFigures::Quiet) {
        return first;
    }
    if (!withHeartbeat) {
        std::printf(
            "run: %d numbers at %d ms latency per request, %d rows, %.0f ms; the window "
            "thread used %.0f ms of CPU meanwhile\n",
            numbers, latencyMs, rows, runMs, cpuMs);
        std::printf(
            "window-thread CPU per row, the program's first run: %.2f ms (target: <= 0.8 ms)\n",
            cpuMs / std::max(rows, 1));
        std::printf("the query request itself (list saved, run handed to the worker): %.1f ms\n",
                    requestMs);
        app->printPaints();
        // The same numbers again in the same window, as 自动查询 repeats them every few
        // minutes: the fonts' glyphs are drawn and the memory is the program's by then.
        const RunCost next = runOnce();
        std::printf(
            "window-thread CPU per row, the next run in the same window: %.2f ms (target: <= "
            "0.5 ms; %d rows, %.0f ms, %.0f ms of CPU)\n",
            next.cpuMs / std::max(next.rows, 1), next.rows, next.runMs, next.cpuMs);
        app->printPaints();
        return first;
    }

    if (qEnvironmentVariableIsSet("WINDOW_MEASURE_GAPS")) {
        for (size_t i = 0; i < gaps.size(); ++i) {
            if (gaps[i] > 25) {
                std::printf("  gap %.1f ms ending at %.0f ms\n", gaps[i], at[i]);
            }
        }
    }
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double longest = sorted.empty() ? 0 : sorted.back();
    const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    const double mean =
        sorted.empty() ? 0 : std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
    const auto over50 =
        std::count_if(sorted.begin(), sorted.end(), [](double g) { return g > 50; });
    std::printf("second run, with the heartbeat: %d rows, %.0f ms\n", rows, runMs);
    std::printf(
        "heartbeat (10 ms) on the window thread: %zu ticks, longest gap %.1f ms, "
        "p99 %.1f ms, mean %.1f ms, gaps over 50 ms: %lld (target: longest <= 16 ms)\n",
        gaps.size(), longest, p99, mean, static_cast<long long>(over50));
    std::printf(
        "the same heartbeat on the idle window for 2 s before the run: longest gap %.1f ms\n",
        idleLongest);
    std::printf("window-thread CPU per row with the heartbeat ticking: %.2f ms\n",
                cpuMs / std::max(rows, 1));
    app->printPaints();
    return {cpuMs, runMs, rows};
}

// Splits the CPU time of a run into what the run's own beat costs for as long as it lasts
// (the progress animation, the status line's clock, edge auto-hide's check: measured on a
// run of one number that takes seconds to answer) and what is left per row.
void measureBeatAndRows(const RunCost& run, int beatLatencyMs) {
    const RunCost beat = measureRun(1, beatLatencyMs, RunFigures::Quiet);
    if (beat.runMs <= 0 || run.rows <= 0) {
        return;
    }
    const double beatPerSecond = beat.cpuMs / (beat.runMs / 1000);
    std::printf(
        "the run's beat alone (one number answered after %d ms per request, %.0f ms): %.1f ms "
        "of window-thread CPU per second of run\n",
        beatLatencyMs, beat.runMs, beatPerSecond);
    std::printf(
        "window-thread CPU per row beyond the beat: %.2f ms (the beat over this run's %.1f s: "
        "%.0f ms)\n",
        (run.cpuMs - beatPerSecond * run.runMs / 1000) / run.rows, run.runMs / 1000,
        beatPerSecond * run.runMs / 1000);
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (arguments.contains(QStringLiteral("--one-startup"))) {
        return measureOneStartUp(argc, argv, sinceMain);
    }
    // Offscreen, on a 1366 × 768 screen: Qt's offscreen default of 800 × 800 would squeeze
    // the window below its designed size and overlap its labels.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TARNELO_OFFSCREEN_SCREEN);
    TimingApplication app(argc, argv);
    applyAppStyle(app);
    const int numbers = argumentValue(arguments, QStringLiteral("--numbers"), 200);
    const int latencyMs = argumentValue(arguments, QStringLiteral("--latency-ms"), 20);
    const RunCost run = measureRun(numbers, latencyMs, RunFigures::CpuPerRow);
    measureBeatAndRows(run, 3000);
    measureRun(numbers, latencyMs, RunFigures::Responsiveness);
    measureStartUps(QCoreApplication::applicationFilePath(),
                    argumentValue(arguments, QStringLiteral("--startups"), 5));
    return 0;
}
