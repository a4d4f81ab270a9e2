// Measures typing into a long waybill list, offscreen, and prints the figures: the time
// each keystroke takes on the window thread (median and longest), the longest gap of a
// 10 ms heartbeat on the window thread while the list is saved, and how long the save
// takes on the worker (from the save being due to the file on disk).
//
//   list_typing_measure [--lines N] [--keys K]

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "shell/skin/app_style.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

// Same parsing as the other benchmarks: a missing flag or missing value gives the fallback, and a
// non-number gives 0.
int argumentValue(const QStringList& arguments, const QString& name, int fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Takes a copy, so sorting leaves the caller's vector alone; for an even count it returns the
// upper of the two middle values, so four values give the one at index 2.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Saves a list of `lines` numbers, starts the window on it, types `keys` digits at the end of the
// waybill box and times each one, then waits for the delayed save to grow the file by one byte per
// key.
void measure(int lines, int keys) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        list << QStringLiteral("YT%1").arg(7500000000000LL + 7919LL * i);
    }
    if (!WaybillListFile(path).save(list.join(QLatin1Char('\n')))) {
        std::printf("list typing: could not write the list\n");
        return;
    }
    // The window's own requests (start-up check, feed) go to tracking-sim on loopback.
    testing::SimServer sim(QStringList{});
    if (!sim.running()) {
        std::printf("list typing: tracking-sim did not start\n");
        return;
    }
    testing::RecordingMessageSink messages;
    MainWindowServices services{sim.config(), &messages, path, {}};
    QWidget* watched = nullptr;
    services.edgeDesktop.pointer = [&watched] {
        return watched != nullptr ? watched->frameGeometry().center() : QPoint();
    };
    QElapsedTimer loading;
    loading.start();
    MainWindow window(std::move(services));
    watched = &window;
    window.startUp();
    window.show();
    const double loadMs = static_cast<double>(loading.nsecsElapsed()) / 1e6;
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
    // Without the box nothing can be typed, so the measurement stops here.
    if (box == nullptr) {
        std::printf("list typing: no waybill box\n");
        return;
    }
    // Focus and a cursor at the end make every typed digit append to the last line.
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    {
        // A 300 ms local event loop lets the work queued by startUp and show run before the first
        // key is timed.
        QEventLoop settle;
        QTimer::singleShot(300, &settle, &QEventLoop::quit);
        settle.exec();
    }

    std::vector<double> keyMs;
    for (int i = 0; i < keys; ++i) {
        const QString digit = QString::number(i % 10);
        // Digits cycle through 0 to 9; press and release are sent synchronously, and the following
        // processEvents brings any work the keystroke queued into the timed span.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + i % 10, Qt::NoModifier, digit);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + i % 10, Qt::NoModifier, digit);
        QElapsedTimer key;
        key.start();
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
        QCoreApplication::processEvents();
        keyMs.push_back(static_cast<double>(key.nsecsElapsed()) / 1e6);
    }

    // The save falls due 500 ms after the last key; watch the window thread meanwhile.
    const qint64 sizeBefore = QFileInfo(path).size();
    // sinceLastKey starts right after the last key, so savedAfterMs includes the save's waiting
    // time as well as the write.
    QElapsedTimer sinceTick;
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    double longestGap = 0;
    double savedAfterMs = -1;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QEventLoop loop;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        // Recorded once, on the first tick whose file size matches: with 40 keys, a file of S
        // bytes must have reached S + 40.
        if (savedAfterMs < 0 && QFileInfo(path).size() == sizeBefore + keys) {
            savedAfterMs = static_cast<double>(sinceLastKey.nsecsElapsed()) / 1e6;
        }
        // The loop ends as soon as the save is seen, or 10,000 ms after the last key without it,
        // in which case savedAfterMs stays -1.
        if (savedAfterMs >= 0 || sinceLastKey.elapsed() > 10000) {
            loop.quit();
        }
    });
    sinceTick.start();
    heartbeat.start();
    loop.exec();

    std::printf("list typing: %d lines, %d keys; start-up with the list: %.0f ms\n", lines, keys,
                loadMs);
    std::printf("keystroke on the window thread: median %.2f ms, longest %.2f ms\n", median(keyMs),
                *std::max_element(keyMs.begin(), keyMs.end()));
    // Times toRawText, which copies the box's whole text out of its document.
    QElapsedTimer reading;
    reading.start();
    const qsizetype textSize = box->document()->toRawText().size();
    std::printf(
        "copying the box's text out (%lld characters), the window thread's part of "
        "a save: %.1f ms\n",
        static_cast<long long>(textSize), static_cast<double>(reading.nsecsElapsed()) / 1e6);
    std::printf("while saving: longest heartbeat gap %.1f ms (10 ms timer)\n", longestGap);
    if (savedAfterMs >= 0) {
        std::printf("on disk %.0f ms after the last key (500 ms of it is the wait)\n",
                    savedAfterMs);
    } else {
        std::printf("the list was not on disk 10 s after the last key\n");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyAppStyle(app);
    // The defaults are 600,000 lines and 40 keys; std::max keeps at least one key, so the later
    // max_element always has an element.
    measure(argumentValue(arguments, QStringLiteral("--lines"), 600000),
            std::max(1, argumentValue(arguments, QStringLiteral("--keys"), 40)));
    return 0;
}
