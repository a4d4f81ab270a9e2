// Measures start-up with a long waybill list, offscreen, and prints the figures: how long
// creating and starting the window blocks the window thread, how long until the whole list
// is in the box, and the gaps of a 10 ms heartbeat on the window thread meanwhile.
//
//   list_loading_measure [--lines N]     (default 2,900,000 lines, about 50 MB)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "main_window_probe.h"
#include "shell/skin/app_style.h"
#include "shell/window/main_window.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

int argumentValue(const QStringList& arguments, const QString& name, int fallback) {
    const int at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Saves `lines` waybill numbers to a temporary list file, starts the window on that file against
// tracking-sim, then runs a heartbeat until the probe reports that the list is no longer loading.
void measure(int lines) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("快递单号.txt"));
    QStringList list;
    for (int i = 0; i < lines; ++i) {
        // Each number steps by 7919 from a fixed base, so every line is distinct; i = 2 gives
        // YT7500000015838.
        list << QStringLiteral("YT%1").arg(7500000000000LL + 7919LL * i);
    }
    if (!WaybillListFile(path).save(list.join(QLatin1Char('\n')))) {
        std::printf("list loading: could not write the list\n");
        return;
    }
    // Frees the benchmark's own copy of the list before the window loads the file.
    list.clear();
    testing::SimServer sim(QStringList{});
    if (!sim.running()) {
        std::printf("list loading: tracking-sim did not start\n");
        return;
    }
    testing::RecordingMessageSink messages;
    MainWindowServices services{sim.config(), &messages, path, {}};
    QWidget* watched = nullptr;
    // Once `watched` is set, the pointer is reported at the window's frame centre, so edge
    // auto-hide sees it over the window; before that, it is a default QPoint.
    services.edgeDesktop.pointer = [&watched] {
        return watched != nullptr ? watched->frameGeometry().center() : QPoint();
    };
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The timer spans constructing, starting and showing the window, all on this thread, so
    // blockedMs is how long the window thread was kept from its event loop.
    MainWindow window(std::move(services));
    watched = &window;
    window.startUp();
    window.show();
    const double blockedMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;

    QElapsedTimer sinceTick;
    double longestGap = 0;
    double longestGapAtMs = 0;
    int gapsOver100Ms = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(10);
    QEventLoop loop;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        // The time since the previous tick; a gap well above 10 ms means the window thread was
        // busy with other work for that long.
        const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
        gapsOver100Ms += gap > 100 ? 1 : 0;
        if (gap > longestGap) {
            longestGap = gap;
            longestGapAtMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
        }
        sinceTick.restart();
        // Ends when loading has finished, or after 600,000 ms as a cap.
        if (!probe(window).waybillListLoading() || sinceStart.elapsed() > 600000) {
            loop.quit();
        }
    });
    sinceTick.start();
    heartbeat.start();
    loop.exec();
    // Counted from before the window was constructed, so it includes blockedMs.
    const double filledMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
    std::printf("list loading: %d lines (%lld bytes)\n", lines,
                static_cast<long long>(QFileInfo(path).size()));
    std::printf("window created and started: %.0f ms on the window thread\n", blockedMs);
    std::printf("whole list in the box after %.0f ms (%d lines there)\n", filledMs,
                box != nullptr ? box->document()->blockCount() : -1);
    std::printf(
        "meanwhile: longest heartbeat gap %.1f ms (10 ms timer), ending %.0f ms after the "
        "start; %d gaps over 100 ms\n",
        longestGap, longestGapAtMs, gapsOver100Ms);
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
    measure(argumentValue(arguments, QStringLiteral("--lines"), 2900000));
    return 0;
}
