// Edge auto-hide: one tick's park and reveal rules on a table of window places and pointer
// positions, and the tick box, 时钟4 and start-up state on a window built from the main
// window's layout.

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "shell/widgets/window_stays_on_top.h"
#include "shell/window/edge_auto_hide.h"
#include "shell/window/main_window_ui.h"

using namespace tarnelo;

namespace {

constexpr int kWidth = 1233;
constexpr int kHeight = 750;
const QRect kScreen(0, 0, 1600, 900);
const QPoint kAway(1590, 880);
// A window tucked at the top keeps its bottom three rows in sight.
constexpr int kTuckedTop = 3 - kHeight;

// The main window's controls on a plain widget, with a pointer and screen the test sets.
struct Fixture {
    // With `realScreens` the desktop's own screens are used, not `screen`.
    explicit Fixture(bool realScreens = false) {
        ui.setupUi(&window);
        window.setGeometry(300, 100, kWidth, kHeight);
        EdgeDesktop desktop;
        desktop.pointer = [this] { return pointer; };
        if (!realScreens) {
            desktop.screens = [this] { return std::vector<QRect>{screen}; };
        }
        desktop.ownWindowOpen = [this] { return ownWindowOpen; };
        desktop.ownWindowAt = [this](QPoint) { return overOwnWindow; };
        edge = std::make_unique<EdgeAutoHide>(window, ui, desktop);
    }
    QPoint place() const { return window.frameGeometry().topLeft(); }

    QWidget window;
    MainWindowUi ui;
    QPoint pointer{0, 0};
    QRect screen = kScreen;
    bool ownWindowOpen = false;
    bool overOwnWindow = false;
    std::unique_ptr<EdgeAutoHide> edge;
};

EdgeHideState armed() {
    EdgeHideState state;
    state.armed = true;
    return state;
}

EdgeHideState tuckedAt(bool top, bool left, bool right, QPoint shownPlace) {
    return EdgeHideState{TuckedEdges{top, left, right}, shownPlace, kScreen, false};
}

}  // namespace

Q_DECLARE_METATYPE(EdgeHideState)

class EdgeAutoHideTest : public QObject {
    Q_OBJECT

private slots:
    // One tick of a 1233 × 750 window on a 1600 × 900 screen: when it tucks away, where it
    // goes, and when it comes back.
    void tick_data() {
        QTest::addColumn<EdgeHideState>("state");
        QTest::addColumn<QPoint>("place");  // the frame's top-left as the window system has it
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<bool>("tucked");
        QTest::addColumn<bool>("armedAfter");

        QTest::newRow("never entered: stays in sight at the top")
            << EdgeHideState{} << QPoint(100, 0) << kAway << false << QPoint(100, 0) << false
            << false;
        QTest::newRow("pointer inside arms it")
            << EdgeHideState{} << QPoint(100, 0) << QPoint(600, 300) << false << QPoint(100, 0)
            << false << true;
        QTest::newRow("window edges count as inside")
            << armed() << QPoint(0, 0) << QPoint(kWidth, kHeight) << false << QPoint(0, 0) << false
            << true;
        QTest::newRow("armed and left: tucks above the screen")
            << armed() << QPoint(100, 0) << kAway << false << QPoint(100, kTuckedTop) << true
            << false;
        QTest::newRow("dragged above the screen tucks too")
            << armed() << QPoint(100, -40) << kAway << false << QPoint(100, kTuckedTop) << true
            << false;
        QTest::newRow("a dialog or menu of ours is open: stays")
            << armed() << QPoint(100, 0) << kAway << true << QPoint(100, 0) << false << true;
        QTest::newRow("free window stays")
            << armed() << QPoint(200, 20) << kAway << false << QPoint(200, 20) << false << true;
        QTest::newRow("left edge leaves its rightmost three columns")
            << armed() << QPoint(-30, 100) << kAway << false << QPoint(3 - kWidth, 100) << true
            << false;
        QTest::newRow("right edge leaves its leftmost three columns")
            << armed() << QPoint(400, 100) << QPoint(100, 880) << false << QPoint(1597, 100) << true
            << false;
        // At the top and a side at once it tucks at the top where it is: moved sideways too,
        // a window manager that keeps a tenth of it in sight showed its far corner at the
        // other end of the screen.
        QTest::newRow("corner tucks at the top only")
            << armed() << QPoint(-10, -5) << kAway << false << QPoint(-10, kTuckedTop) << true
            << false;
        QTest::newRow("flush with the top and the right tucks at the top in place")
            << armed() << QPoint(1600 - kWidth, 0) << kAway << false
            << QPoint(1600 - kWidth, kTuckedTop) << true << false;
        QTest::newRow("flush with the top and the left tucks at the top in place")
            << armed() << QPoint(0, 0) << kAway << false << QPoint(0, kTuckedTop) << true << false;

        // Tucked: the place the window manager left it at does not matter.
        const EdgeHideState top = tuckedAt(true, false, false, QPoint(100, 0));
        QTest::newRow("top row over the window brings it back")
            << top << QPoint(100, -675) << QPoint(600, 0) << false << QPoint(100, 0) << false
            << false;
        QTest::newRow("second row still counts") << top << QPoint(100, kTuckedTop) << QPoint(600, 1)
                                                 << false << QPoint(100, 0) << false << false;
        QTest::newRow("third row does not") << top << QPoint(100, -675) << QPoint(600, 2) << false
                                            << QPoint(100, kTuckedTop) << true << false;
        QTest::newRow("top row beside the window does not")
            << top << QPoint(100, -675) << QPoint(100 + kWidth + 1, 0) << false
            << QPoint(100, kTuckedTop) << true << false;
        QTest::newRow("pointer where a kept-back window still shows does not")
            << top << QPoint(100, -675) << QPoint(600, 50) << false << QPoint(100, kTuckedTop)
            << true << false;
        const EdgeHideState right = tuckedAt(false, false, true, QPoint(1600 - kWidth, 100));
        QTest::newRow("right strip column brings it back flush")
            << right << QPoint(1597, 100) << QPoint(1599, 600) << false
            << QPoint(1600 - kWidth, 100) << false << false;
        QTest::newRow("left of the right strip does not")
            << right << QPoint(1597, 100) << QPoint(1597, 600) << false << QPoint(1597, 100) << true
            << false;
        const EdgeHideState left = tuckedAt(false, true, false, QPoint(0, 100));
        QTest::newRow("left tucked window comes back at x = 0")
            << left << QPoint(3 - kWidth, 100) << QPoint(0, 400) << false << QPoint(0, 100) << false
            << false;
        QTest::newRow("left tucked window stays for x = 2")
            << left << QPoint(3 - kWidth, 100) << QPoint(2, 400) << false << QPoint(3 - kWidth, 100)
            << true << false;
        QTest::newRow("corner tucked window comes back at the top left")
            << tuckedAt(true, true, false, QPoint(0, 0)) << QPoint(3 - kWidth, kTuckedTop)
            << QPoint(0, 0) << false << QPoint(0, 0) << false << false;
    }
    void tick() {
        QFETCH(EdgeHideState, state);
        QFETCH(QPoint, place);
        QFETCH(QPoint, pointer);
        QFETCH(bool, blocked);
        QFETCH(QPoint, expected);
        QFETCH(bool, tucked);
        QFETCH(bool, armedAfter);
        const EdgeHideTickResult result = edgeHideTick(
            state, {QRect(place, QSize(kWidth, kHeight)), {kScreen}, pointer, blocked});
        QCOMPARE(result.place, expected);
        QCOMPARE(result.state.tucked.any(), tucked);
        QCOMPARE(result.state.armed, armedAfter);
    }

    // Two screens side by side and one above the other: the window tucks only at an outer
    // edge of the desktop, relative to the screen it is on, and comes back there.
    void tickOnTwoScreens_data() {
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<QPoint>("reveal");  // the pointer that brings it back, if tucked

        const QRect left(0, 0, 1600, 900);
        const QRect right(1600, 0, 1600, 900);
        QTest::newRow("side by side: left edge of the right screen is shared")
            << left << right << QPoint(1600, 100) << QPoint(1600, 100) << QPoint();
        QTest::newRow("side by side: right edge of the left screen is shared")
            << left << right << QPoint(1600 - kWidth, 100) << QPoint(1600 - kWidth, 100)
            << QPoint();
        QTest::newRow("side by side: right edge of the right screen")
            << left << right << QPoint(3200 - kWidth, 100) << QPoint(3197, 100)
            << QPoint(3199, 400);
        QTest::newRow("side by side: left edge of the left screen")
            << left << right << QPoint(0, 100) << QPoint(3 - kWidth, 100) << QPoint(0, 400);
        QTest::newRow("side by side: top of the right screen")
            << left << right << QPoint(1800, 0) << QPoint(1800, kTuckedTop) << QPoint(2000, 0);

        const QRect upper(0, 0, 1600, 900);
        const QRect lower(0, 900, 1600, 900);
        QTest::newRow("stacked: top of the lower screen is shared")
            << upper << lower << QPoint(100, 900) << QPoint(100, 900) << QPoint();
        QTest::newRow("stacked: top of the upper screen")
            << upper << lower << QPoint(100, 0) << QPoint(100, kTuckedTop) << QPoint(600, 0);
        QTest::newRow("stacked: left edge of the lower screen")
            << upper << lower << QPoint(0, 1000) << QPoint(3 - kWidth, 1000) << QPoint(0, 1200);
        QTest::newRow("stacked: right edge of the lower screen")
            << upper << lower << QPoint(1600 - kWidth, 1000) << QPoint(1597, 1000)
            << QPoint(1599, 1200);
        // Part of the lower screen's top is open, but tucked there the window would still
        // reach over the upper screen: it stays.
        QTest::newRow("stacked, upper narrower: the window would reach the upper screen")
            << QRect(0, 0, 800, 600) << lower << QPoint(300, 900) << QPoint(300, 900) << QPoint();
    }
    void tickOnTwoScreens() {
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        QFETCH(QPoint, place);
        QFETCH(QPoint, expected);
        QFETCH(QPoint, reveal);
        const std::vector<QRect> screens = {first, second};
        const QRect frame(place, QSize(kWidth, kHeight));
        const QPoint away(first.left() + 5, second.bottom() - 5);
        QVERIFY(!frame.contains(away));
        const EdgeHideTickResult tucked = edgeHideTick(armed(), {frame, screens, away, false});
        QCOMPARE(tucked.place, expected);
        QCOMPARE(tucked.state.tucked.any(), !reveal.isNull());
        if (reveal.isNull()) {
            return;
        }
        // Still a strip on its own screen, nothing on the other.
        const QRect parked(tucked.place, frame.size());
        const QRect own = screenOfFrame(frame, screens);
        const QRect strip = parked.intersected(own);
        QCOMPARE(std::min(strip.width(), strip.height()), kTuckedStrip);
        for (const QRect& screen : screens) {
            QVERIFY(screen == own || !parked.intersects(screen));
        }
        const EdgeHideTickResult back =
            edgeHideTick(tucked.state, {parked, screens, reveal, false});
        QCOMPARE(back.place, place);
        QVERIFY(!back.state.tucked.any());
    }

    // The pointer in our reminder or history tip has not left for elsewhere: the window
    // stays, and waits for the pointer to come inside again before it tucks away.
    void ownWindowsDoNotCountAsLeaving() {
        Fixture f;
        f.window.show();
        f.edge->applyStartState();  // (300, 0)
        f.ui.edgeHideTimer->stop();
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        f.pointer = QPoint(1450, 800);  // on the reminder, say
        f.overOwnWindow = true;
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));
        f.overOwnWindow = false;  // the reminder slid away under the pointer
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        f.pointer = kAway;
        QSignalSpy tucked(f.edge.get(), &EdgeAutoHide::tuckedAway);
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, kTuckedTop));
        f.edge->tick();  // stays tucked: told once
        QCOMPARE(tucked.size(), 1);
    }

    // On the real screens of the desktop (two under the multi-screen configurations): at
    // every edge of every screen the window tucks exactly when no other screen lies beyond
    // that edge, keeps a strip on its own screen, and comes back where it was.
    void realScreensTuckOnlyAtOuterEdges() {
        std::vector<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens()) {
            screens.push_back(screen->geometry());
        }
        if (qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("offscreen-two-"))) {
            QCOMPARE(screens.size(), size_t{2});
        }
        for (const QRect& screen : screens) {
            for (int edge = 0; edge < 3; ++edge) {
                Fixture f(true);
                f.window.show();
                f.edge->applyStartState();
                f.ui.edgeHideTimer->stop();
                const QSize size = f.window.frameGeometry().size();
                const QPoint place =
                    edge == 0   ? QPoint(screen.left() + 20, screen.top())
                    : edge == 1 ? QPoint(screen.left(), screen.top() + 10)
                                : QPoint(screen.right() + 1 - size.width(), screen.top() + 10);
                f.window.move(place);
                const QRect frame(place, size);
                const QPoint beyond = edge == 0   ? QPoint(frame.center().x(), screen.top() - 1)
                                      : edge == 1 ? QPoint(screen.left() - 1, frame.center().y())
                                                  : QPoint(screen.right() + 1, frame.center().y());
                const bool shared = std::any_of(screens.begin(), screens.end(),
                                                [&](const QRect& s) { return s.contains(beyond); });
                f.pointer = frame.center();
                f.edge->tick();
                f.pointer = QPoint(screen.right(), screen.bottom());
                QVERIFY(!frame.contains(f.pointer));
                f.edge->tick();
                const QString where =
                    QStringLiteral("screen %1, edge %2").arg(QDebug::toString(screen)).arg(edge);
                QVERIFY2(f.edge->state().tucked.any() == !shared, qPrintable(where));
                if (shared) {
                    QCOMPARE(f.place(), place);
                    continue;
                }
                const QRect strip = f.window.frameGeometry().intersected(screen);
                QVERIFY2(std::min(strip.width(), strip.height()) == kTuckedStrip,
                         qPrintable(where));
                f.pointer = edge == 0   ? QPoint(frame.center().x(), screen.top())
                            : edge == 1 ? QPoint(screen.left(), frame.center().y())
                                        : QPoint(screen.right(), frame.center().y());
                f.edge->tick();
                QCOMPARE(f.place(), place);
            }
        }
    }

    // Start-up with the box ticked: on top, at the top edge, left where it was, 时钟4 at 100 ms.
    void startTickedSticksToTop() {
        Fixture f;
        QVERIFY(f.ui.edgeHideBox->isChecked());
        f.edge->applyStartState();
        QCOMPARE(f.place(), QPoint(300, 0));
        QVERIFY(staysOnTop(f.window));
        QVERIFY(f.ui.edgeHideTimer->isActive());
        QCOMPARE(f.ui.edgeHideTimer->interval(), kEdgeHideTickMs);
    }

    // Start-up with the box unticked: free at (200, 20), not on top, 时钟4 stopped.
    void startUntickedIsFree() {
        Fixture f;
        f.ui.edgeHideBox->setChecked(false);
        setStaysOnTop(f.window, true);
        f.ui.edgeHideTimer->start(kEdgeHideTickMs);
        f.edge->applyStartState();
        QCOMPARE(f.place(), QPoint(kFreeLeft, kFreeTop));
        QVERIFY(!staysOnTop(f.window));
        QVERIFY(!f.ui.edgeHideTimer->isActive());
    }

    // Clicking the box switches the whole behaviour, wherever the window was.
    void boxClickSwitches() {
        Fixture f;
        f.edge->applyStartState();
        f.window.move(3 - kWidth, kTuckedTop);

        f.ui.edgeHideBox->click();  // now unticked
        QCOMPARE(f.place(), QPoint(kFreeLeft, kFreeTop));
        QVERIFY(!staysOnTop(f.window));
        QVERIFY(!f.ui.edgeHideTimer->isActive());

        f.ui.edgeHideBox->click();  // ticked again
        QCOMPARE(f.place(), QPoint(kFreeLeft, 0));
        QVERIFY(staysOnTop(f.window));
        QVERIFY(f.ui.edgeHideTimer->isActive());
    }

    // 时钟4 tucks the window once the pointer has been inside and left it, and brings it
    // back at the edge; with the box unticked a tick only ends always-on-top.
    void timerTickMovesTheWindow() {
        Fixture f;
        f.window.show();
        f.edge->applyStartState();  // (300, 0), on top
        setStaysOnTop(f.window, false);
        f.pointer = kAway;
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));  // not yet used: stays in sight
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        f.pointer = kAway;
        QTRY_COMPARE(f.place(), QPoint(300, kTuckedTop));  // 时钟4 runs the tick
        QVERIFY(staysOnTop(f.window));
        f.ui.edgeHideTimer->stop();

        // A window manager keeps it elsewhere: it still comes back at the top edge.
        f.window.move(300, -675);
        f.pointer = QPoint(700, 0);
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));

        f.ui.edgeHideBox->setChecked(false);  // not a click: the window stays
        f.pointer = QPoint(1590, 880);
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));
        QVERIFY(!staysOnTop(f.window));
    }

    // With one of our windows open, or after being brought back by other means, the window
    // stays in sight until the pointer has been inside again.
    void staysWhileBusyOrFreshlyShown() {
        Fixture f;
        f.window.show();
        f.edge->applyStartState();
        f.ui.edgeHideTimer->stop();
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        f.ownWindowOpen = true;
        f.pointer = kAway;
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));
        f.ownWindowOpen = false;
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, kTuckedTop));

        f.window.move(200, 0);  // as the tray menu does
        f.edge->windowBroughtBack();
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(200, 0));
        QVERIFY(!f.edge->state().tucked.any());
    }

    // A maximised window never tucks away; restored, it waits for the pointer again rather
    // than vanishing while the pointer is still on the caption button it was restored by.
    void maximisedAndRestoredStayInSight() {
        Fixture f;
        f.window.show();
        f.edge->applyStartState();  // (300, 0)
        f.ui.edgeHideTimer->stop();
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        QVERIFY(f.edge->state().armed);

        f.window.setWindowState(Qt::WindowMaximized);
        QVERIFY(!f.edge->state().armed);
        f.pointer = QPoint(1599, 899);  // inside a maximised window, then outside it
        f.edge->tick();
        f.pointer = kAway + QPoint(0, 50);
        f.edge->tick();
        QVERIFY(!f.edge->state().tucked.any());

        f.window.setWindowState(Qt::WindowNoState);
        const QPoint restored = f.place();
        f.pointer = kAway;
        f.edge->tick();
        QVERIFY(!f.edge->state().tucked.any());
        QCOMPARE(f.place(), restored);

        // The restored size may come after the state: the pointer inside the old frame
        // armed it, the new size disarms it again.
        f.pointer = QPoint(700, 300);
        f.edge->tick();
        QVERIFY(f.edge->state().armed);
        f.window.resize(kWidth - 100, kHeight);
        QTRY_VERIFY(!f.edge->state().armed);
    }

    // Switching always-on-top on a shown window keeps it shown and its native window.
    void onTopKeepsAShownWindow() {
        Fixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QWindow* handle = f.window.windowHandle();
        setStaysOnTop(f.window, true);
        QVERIFY(f.window.isVisible());
        QCOMPARE(f.window.windowHandle(), handle);
        QVERIFY(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        setStaysOnTop(f.window, false);
        QVERIFY(!handle->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(f.window.isVisible());
    }
};

QTEST_MAIN(EdgeAutoHideTest)
#include "edge_auto_hide_test.moc"
