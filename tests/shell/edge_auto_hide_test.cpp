// Edge auto-hide: one tick's park and reveal rules on a table of window places and pointer
// positions, and the tick box, 时钟4 and start-up state on a window built from the main
// window's layout.

#include <QCheckBox>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "shell/edge_auto_hide.h"
#include "shell/main_window_ui.h"
#include "shell/window_stays_on_top.h"

using namespace tarnelo;

namespace {

constexpr int kWidth = 1233;
constexpr int kHeight = 750;
constexpr int kScreen = 1600;

// The main window's controls on a plain widget, with a pointer and screen the test sets.
struct Fixture {
    Fixture() {
        ui.setupUi(&window);
        window.setGeometry(300, 100, kWidth, kHeight);
        EdgeDesktop desktop;
        desktop.pointer = [this] { return pointer; };
        desktop.screenWidth = [this] { return screenWidth; };
        edge = std::make_unique<EdgeAutoHide>(window, ui, desktop);
    }
    QPoint place() const { return window.frameGeometry().topLeft(); }

    QWidget window;
    MainWindowUi ui;
    QPoint pointer{0, 0};
    int screenWidth = kScreen;
    std::unique_ptr<EdgeAutoHide> edge;
};

}  // namespace

class EdgeAutoHideTest : public QObject {
    Q_OBJECT

private slots:
    // A 1233 × 750 window on a 1600-pixel screen unless the row says otherwise.
    void tick_data() {
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<bool>("onTop");

        const QPoint away(1590, 880);
        QTest::newRow("free window stays")
            << QPoint(200, 20) << kScreen << away << QPoint(200, 20) << false;
        QTest::newRow("pointer inside keeps a window at the corner")
            << QPoint(0, 0) << kScreen << QPoint(600, 300) << QPoint(0, 0) << false;
        QTest::newRow("window edges count as inside")
            << QPoint(0, 0) << kScreen << QPoint(kWidth, kHeight) << QPoint(0, 0) << false;
        QTest::newRow("top edge parks above the screen, on top")
            << QPoint(100, 0) << kScreen << away << QPoint(100, kParkedTop) << true;
        QTest::newRow("dragged above the screen parks too")
            << QPoint(100, -40) << kScreen << away << QPoint(100, kParkedTop) << true;
        QTest::newRow("left edge leaves the rightmost column")
            << QPoint(-30, 100) << kScreen << away << QPoint(1 - kWidth, 100) << false;
        QTest::newRow("right edge leaves the leftmost column")
            << QPoint(400, 100) << kScreen << QPoint(100, 880) << QPoint(kScreen - 1, 100) << false;
        QTest::newRow("corner parks at the top and the side")
            << QPoint(-10, -5) << kScreen << away << QPoint(1 - kWidth, kParkedTop) << true;
        QTest::newRow("a free window wider than the space to the right parks there")
            << QPoint(200, 20) << 1366 << QPoint(10, 880) << QPoint(1365, 20) << false;

        QTest::newRow("top row over the window brings it back")
            << QPoint(100, kParkedTop) << kScreen << QPoint(600, 0) << QPoint(100, 0) << true;
        QTest::newRow("second row still counts")
            << QPoint(100, kParkedTop) << kScreen << QPoint(600, 1) << QPoint(100, 0) << true;
        QTest::newRow("third row does not") << QPoint(100, kParkedTop) << kScreen << QPoint(600, 2)
                                            << QPoint(100, kParkedTop) << true;
        QTest::newRow("top row beside the window does not")
            << QPoint(100, kParkedTop) << kScreen << QPoint(100 + kWidth + 1, 0)
            << QPoint(100, kParkedTop) << true;
        QTest::newRow("right strip column brings it back flush")
            << QPoint(kScreen - 1, 100) << kScreen << QPoint(kScreen - 1, 600)
            << QPoint(kScreen - kWidth, 100) << false;
        QTest::newRow("right strip below the window but within 1002 rows")
            << QPoint(kScreen - 1, 100) << kScreen << QPoint(kScreen - 1, 100 + 1002)
            << QPoint(kScreen - kWidth, 100) << false;
        QTest::newRow("right strip further down does not")
            << QPoint(kScreen - 1, 100) << kScreen << QPoint(kScreen - 1, 100 + 1003)
            << QPoint(kScreen - 1, 100) << false;
        QTest::newRow("left of the right strip does not")
            << QPoint(kScreen - 1, 100) << kScreen << QPoint(kScreen - 2, 600)
            << QPoint(kScreen - 1, 100) << false;
        // The band is as wide as the window: with 1205 pixels a 1233-pixel window parked at
        // the left could never come back.
        QTest::newRow("left parked window comes back at x = 0")
            << QPoint(1 - kWidth, 100) << kScreen << QPoint(0, 400) << QPoint(0, 100) << false;
        QTest::newRow("left parked window stays for x = 2")
            << QPoint(1 - kWidth, 100) << kScreen << QPoint(2, 400) << QPoint(1 - kWidth, 100)
            << false;
        QTest::newRow("corner parked window comes back at the top left")
            << QPoint(1 - kWidth, kParkedTop) << kScreen << QPoint(0, 0) << QPoint(0, 0) << true;
    }
    void tick() {
        QFETCH(QPoint, place);
        QFETCH(int, screenWidth);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, expected);
        QFETCH(bool, onTop);
        const EdgeTickResult result =
            edgeAutoHideTick({place.x(), place.y(), kWidth, kHeight}, screenWidth, pointer);
        QCOMPARE(QPoint(result.left, result.top), expected);
        QCOMPARE(result.staysOnTop, onTop);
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

    // 时钟4 parks the window once the pointer leaves it and brings it back at the edge;
    // with the box unticked a tick only ends always-on-top.
    void timerTickMovesTheWindow() {
        Fixture f;
        f.edge->applyStartState();  // (300, 0), on top
        setStaysOnTop(f.window, false);
        f.pointer = QPoint(1590, 880);
        QTRY_COMPARE(f.place(), QPoint(300, kParkedTop));  // 时钟4 runs the tick
        QVERIFY(staysOnTop(f.window));
        f.ui.edgeHideTimer->stop();

        f.pointer = QPoint(700, 0);
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));

        f.ui.edgeHideBox->setChecked(false);  // not a click: the window stays
        f.pointer = QPoint(1590, 880);
        f.edge->tick();
        QCOMPARE(f.place(), QPoint(300, 0));
        QVERIFY(!staysOnTop(f.window));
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
