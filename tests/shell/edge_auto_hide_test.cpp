// Edge auto-hide: one tick's park and reveal rules on a table of window places and pointer
// positions, and the tick box, 时钟4 and start-up state on a window built from the main
// window's layout.

#include <QCheckBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "shell/widgets/window_stays_on_top.h"
#include "shell/window/edge_auto_hide.h"
#include "shell/window/main_window_ui.h"

using namespace tarnelo;

namespace {

constexpr int kWidth = 1233;
constexpr int kHeight = 750;
const QRect kScreen(0, 0, 1600, 900);
const QPoint kAway(1590, 880);

// The main window's controls on a plain widget, with a pointer and screen the test sets.
struct Fixture {
    Fixture() {
        ui.setupUi(&window);
        window.setGeometry(300, 100, kWidth, kHeight);
        EdgeDesktop desktop;
        desktop.pointer = [this] { return pointer; };
        desktop.screen = [this] { return screen; };
        desktop.ownWindowOpen = [this] { return ownWindowOpen; };
        edge = std::make_unique<EdgeAutoHide>(window, ui, desktop);
    }
    QPoint place() const { return window.frameGeometry().topLeft(); }

    QWidget window;
    MainWindowUi ui;
    QPoint pointer{0, 0};
    QRect screen = kScreen;
    bool ownWindowOpen = false;
    std::unique_ptr<EdgeAutoHide> edge;
};

EdgeHideState armed() {
    EdgeHideState state;
    state.armed = true;
    return state;
}

EdgeHideState tuckedAt(bool top, bool left, bool right, QPoint shownPlace) {
    return EdgeHideState{TuckedEdges{top, left, right}, shownPlace, false};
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
            << armed() << QPoint(100, 0) << kAway << false << QPoint(100, kParkedTop) << true
            << false;
        QTest::newRow("dragged above the screen tucks too")
            << armed() << QPoint(100, -40) << kAway << false << QPoint(100, kParkedTop) << true
            << false;
        QTest::newRow("a dialog or menu of ours is open: stays")
            << armed() << QPoint(100, 0) << kAway << true << QPoint(100, 0) << false << true;
        QTest::newRow("free window stays")
            << armed() << QPoint(200, 20) << kAway << false << QPoint(200, 20) << false << true;
        QTest::newRow("left edge leaves the rightmost column")
            << armed() << QPoint(-30, 100) << kAway << false << QPoint(1 - kWidth, 100) << true
            << false;
        QTest::newRow("right edge leaves the leftmost column")
            << armed() << QPoint(400, 100) << QPoint(100, 880) << false << QPoint(1599, 100) << true
            << false;
        // At the top and a side at once it tucks at the top where it is: moved sideways too,
        // a window manager that keeps a tenth of it in sight showed its far corner at the
        // other end of the screen.
        QTest::newRow("corner tucks at the top only")
            << armed() << QPoint(-10, -5) << kAway << false << QPoint(-10, kParkedTop) << true
            << false;
        QTest::newRow("flush with the top and the right tucks at the top in place")
            << armed() << QPoint(1600 - kWidth, 0) << kAway << false
            << QPoint(1600 - kWidth, kParkedTop) << true << false;
        QTest::newRow("flush with the top and the left tucks at the top in place")
            << armed() << QPoint(0, 0) << kAway << false << QPoint(0, kParkedTop) << true << false;

        // Tucked: the place the window manager left it at does not matter.
        const EdgeHideState top = tuckedAt(true, false, false, QPoint(100, 0));
        QTest::newRow("top row over the window brings it back")
            << top << QPoint(100, -675) << QPoint(600, 0) << false << QPoint(100, 0) << false
            << false;
        QTest::newRow("second row still counts") << top << QPoint(100, kParkedTop) << QPoint(600, 1)
                                                 << false << QPoint(100, 0) << false << false;
        QTest::newRow("third row does not") << top << QPoint(100, -675) << QPoint(600, 2) << false
                                            << QPoint(100, kParkedTop) << true << false;
        QTest::newRow("top row beside the window does not")
            << top << QPoint(100, -675) << QPoint(100 + kWidth + 1, 0) << false
            << QPoint(100, kParkedTop) << true << false;
        QTest::newRow("pointer where a kept-back window still shows does not")
            << top << QPoint(100, -675) << QPoint(600, 50) << false << QPoint(100, kParkedTop)
            << true << false;
        const EdgeHideState right = tuckedAt(false, false, true, QPoint(1600 - kWidth, 100));
        QTest::newRow("right strip column brings it back flush")
            << right << QPoint(1599, 100) << QPoint(1599, 600) << false
            << QPoint(1600 - kWidth, 100) << false << false;
        QTest::newRow("left of the right strip does not")
            << right << QPoint(1599, 100) << QPoint(1597, 600) << false << QPoint(1599, 100) << true
            << false;
        const EdgeHideState left = tuckedAt(false, true, false, QPoint(0, 100));
        QTest::newRow("left tucked window comes back at x = 0")
            << left << QPoint(1 - kWidth, 100) << QPoint(0, 400) << false << QPoint(0, 100) << false
            << false;
        QTest::newRow("left tucked window stays for x = 2")
            << left << QPoint(1 - kWidth, 100) << QPoint(2, 400) << false << QPoint(1 - kWidth, 100)
            << true << false;
        QTest::newRow("corner tucked window comes back at the top left")
            << tuckedAt(true, true, false, QPoint(0, 0)) << QPoint(1 - kWidth, kParkedTop)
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
        const EdgeHideTickResult result =
            edgeHideTick(state, {QRect(place, QSize(kWidth, kHeight)), kScreen, pointer, blocked});
        QCOMPARE(result.place, expected);
        QCOMPARE(result.state.tucked.any(), tucked);
        QCOMPARE(result.state.armed, armedAfter);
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
        f.window.move(1 - kWidth, kParkedTop);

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
        QTRY_COMPARE(f.place(), QPoint(300, kParkedTop));  // 时钟4 runs the tick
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
        QCOMPARE(f.place(), QPoint(300, kParkedTop));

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
