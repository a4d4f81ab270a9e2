// Where the main window stands and how it grows: the clamping rule on a table of 1280 × 800
// and 1366 × 768 screens, and the real window on whatever screen the test runs with (the
// test runs on 1600 × 900, 1280 × 800 and 1366 × 768 offscreen screens).

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "main_window_probe.h"
#include "shell/widgets/window_placement.h"
#include "shell/window/main_window.h"
#include "shell/window/window_stretch.h"
#include "shell_test_support.h"

using namespace tarnelo;

namespace {

const QRect k1280(0, 0, 1280, 800);
const QRect k1366(0, 0, 1366, 768);
// A typical title bar and border of a window manager.
const QMargins kFrame(1, 24, 1, 5);

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void clampedIntoTheAvailableArea_data() {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");

        const QSize design = kDesignClientSize.grownBy(kFrame);  // 1235 × 779
        QTest::newRow("open-panel place hangs off a 1280 screen")
            << QPoint(200, 20) << design << k1280 << QPoint(45, 20);
        QTest::newRow("open-panel place hangs off a 1366 screen at both edges")
            << QPoint(200, 20) << design << k1366 << QPoint(131, 0);
        QTest::newRow("a place that fits stays")
            << QPoint(40, 10) << design << k1280 << QPoint(40, 10);
        QTest::newRow("above and left of the screen")
            << QPoint(-300, -50) << design << k1280 << QPoint(0, 0);
        QTest::newRow("below a panel at the top")
            << QPoint(10, 0) << design << QRect(0, 28, 1280, 772) << QPoint(10, 28);
        QTest::newRow("a frame larger than the area goes to its corner")
            << QPoint(300, 300) << QSize(1500, 900) << k1366 << QPoint(0, 0);
        QTest::newRow("second screen to the right")
            << QPoint(1200, 20) << design << QRect(1366, 0, 1280, 800) << QPoint(1366, 20);
    }
    void clampedIntoTheAvailableArea() {
        QFETCH(QPoint, wanted);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(clampedFramePosition(wanted, frame, available), expected);
    }

    void minimumIsTheDesignOrWhatTheScreenLeaves_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1280 x 800 holds the design") << k1280 << QSize(1233, 750);
        QTest::newRow("1366 x 768 is too low") << k1366 << QSize(1233, 768 - 29);
        QTest::newRow("1024 x 768 is too narrow too") << QRect(0, 0, 1024, 768) << QSize(1022, 739);
    }
    void minimumIsTheDesignOrWhatTheScreenLeaves() {
        QFETCH(QRect, available);
        QFETCH(QSize, expected);
        QCOMPARE(minimumClientSize(kDesignClientSize, available, kFrame), expected);
    }

    // The lists and the status line take the extra room; the notice follows the corner.
    void stretchGivesTheExtraRoomToListsAndStatusLine() {
        const StretchedRects design = stretchedRects(kDesignClientSize);
        const StretchedRects big = stretchedRects(kDesignClientSize + QSize(300, 200));
        QCOMPARE(big.lists, design.lists.adjusted(0, 0, 300, 200));
        QCOMPARE(big.statusLine, design.statusLine.adjusted(0, 200, 300, 200));
        QCOMPARE(big.versionNotice, design.versionNotice.translated(300, 200));
        for (const StretchedRects& rects : {design, big}) {
            QVERIFY(!rects.versionNotice.intersects(rects.lists));
            QVERIFY(!rects.versionNotice.intersects(rects.statusLine));
        }
    }

    // Started, and sent to the tray menu's (200, 20), the window is wholly inside the
    // screen's available area and no larger than it.
    void windowStaysOnTheScreen() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        MainWindow window(MainWindowServices{
            {}, &messages_, dir_.filePath(QStringLiteral("快递单号.txt")), [] { return false; }});
        window.startUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1 not in %2")
                                .arg(toText(window.frameGeometry()), toText(available))));
        QCOMPARE(window.minimumSize(), kDesignClientSize.boundedTo(available.size()));

        probe(window).tray().openMainPanel();
        QVERIFY(available.contains(window.frameGeometry()));
        QCOMPARE(window.frameGeometry().topLeft(),
                 clampedFramePosition({200, 20}, window.frameGeometry().size(), available));
    }

    // Maximised, the results list and status line grow, the last-record column takes the
    // extra width, the input box the extra height, and the controls below it follow.
    void maximisedWindowGrowsTheLists() {
        MainWindow window(MainWindowServices{
            {}, &messages_, dir_.filePath(QStringLiteral("快递单号.txt")), [] { return false; }});
        window.startUp();
        window.show();
        auto* list = window.findChild<QTreeView*>(QStringLiteral("超级列表框1"));
        auto* status = window.findChild<QLabel*>(QStringLiteral("标签_查询状态"));
        auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框_单号"));
        auto* countdown = window.findChild<QLabel*>(QStringLiteral("标签_自动查询"));
        const QRect listBefore = list->geometry();
        const QRect boxBefore = box->geometry();
        const QRect countdownBefore = countdown->geometry();
        const int recordBefore = list->header()->sectionSize(kColumnRecord);
        const int numberBefore = list->header()->sectionSize(kColumnNumber);
        window.resize(window.size() + QSize(100, 60));
        QTRY_COMPARE(list->geometry(), listBefore.adjusted(0, 0, 100, 60));
        QCOMPARE(status->geometry().bottom(), list->geometry().bottom() + 34);
        QCOMPARE(box->geometry(), boxBefore.adjusted(0, 0, 0, 60));
        QCOMPARE(countdown->geometry(), countdownBefore.translated(0, 60));
        QCOMPARE(list->header()->sectionSize(kColumnRecord), recordBefore + 100);
        QCOMPARE(list->header()->sectionSize(kColumnNumber), numberBefore);
    }

    // On every test screen (1366 × 768 leaves less than the designed height) the bottom
    // line of the left column, the countdown, lies wholly inside its page.
    void bottomLineStaysInSight() {
        MainWindow window(MainWindowServices{
            {}, &messages_, dir_.filePath(QStringLiteral("快递单号.txt")), [] { return false; }});
        window.startUp();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* name : {"标签_倒计时", "标签_倒计时秒", "标签_自动查询"}) {
            auto* label = window.findChild<QLabel*>(QString::fromUtf8(name));
            QWidget* page = label->parentWidget();
            // (标签_倒计时 starts left of its page by design; only its height matters here.)
            QVERIFY2(
                label->geometry().top() >= 0 && label->geometry().bottom() <= page->rect().bottom(),
                qPrintable(toText(label->geometry()) + QStringLiteral(" in ") +
                           toText(page->rect())));
        }
    }

private:
    static QString toText(QRect r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    QTemporaryDir dir_;
    testing::RecordingMessageSink messages_;
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
