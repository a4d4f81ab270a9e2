// The delivery reminder window: its slide, one pixel per tick of the slide timer's pace,
// up to 30 pixels above the screen's bottom edge and back below it; lines that collect
// until cleared, painting only what is new; closing.

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <algorithm>

#include "shell/reminder/reminder_slide.h"
#include "shell/reminder/reminder_window.h"

using namespace tarnelo;

namespace {

// Collects what a widget was asked to paint, leaving out the test's own drawings of it.
class PaintedArea : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !drawing) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
    QRegion painted;
    bool drawing = false;  // set while the test draws the widget itself
};

}  // namespace

class ReminderTest : public QObject {
    Q_OBJECT

private slots:
    void slideEnd_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<int>("endTop");
        QTest::addColumn<bool>("endUp");
        // Screen bottom 900, window 271 high: shown at 900 - 271 - 30 = 599.
        QTest::newRow("rises from below the screen") << 900 << true << true << 599 << true;
        QTest::newRow("one above the resting place") << 600 << true << true << 599 << true;
        QTest::newRow("rests once arrived") << 599 << true << true << 599 << true;
        QTest::newRow("higher than the resting place stays") << 500 << true << true << 500 << true;
        QTest::newRow("sinks when closed") << 599 << false << true << 900 << false;
        QTest::newRow("one above the screen edge") << 899 << false << true << 900 << false;
        QTest::newRow("rests below the screen") << 900 << false << true << 900 << false;
        QTest::newRow("lower than the screen edge stays") << 950 << false << true << 950 << false;
        QTest::newRow("switch off freezes a rising window") << 700 << true << false << 700 << false;
        QTest::newRow("switch off freezes a sinking window")
            << 700 << false << false << 700 << false;
    }

    void slideEnd() {
        QFETCH(int, top);
        QFETCH(bool, up);
        QFETCH(bool, switchOn);
        QFETCH(int, endTop);
        QFETCH(bool, endUp);
        const ReminderSlide end = reminderSlideEnd({top, up}, switchOn, 271, 900);
        QCOMPARE(end.top, endTop);
        QCOMPARE(end.slidingUp, endUp);
    }

    void init() {
        switch_ = std::make_unique<QCheckBox>();
        switch_->setChecked(true);
        makeWindow(1);
    }

    void cleanup() {
        window_.reset();
        switch_.reset();
        timer_.reset();
    }

    void parksBelowTheBottomRightCorner() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(window_->pos(), QPoint(screen.right() + 1 - 302, screen.bottom() + 1));
    }

    // A reminder slides the window up to rest above the task bar; "关闭" sends it back
    // below the screen edge, hidden, and keeps its text.
    void reminderSlidesUpAndCloseSlidesDown() {
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        window_->addReminder(QStringLiteral(
            "快递名称：阿尔法快递   快递单号：A1\r\n2026-12-02 10:30:00  派件中\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom - 271 - 30, 10000);
        QTRY_VERIFY(!window_->isSliding());  // nothing runs once it rests

        // 关闭 is a button: a click, or its accessible press action, closes.
        auto* close = window_->findChild<QPushButton*>(QStringLiteral("透明标签1"));
        QVERIFY(close != nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom, 10000);
        QTRY_VERIFY(!window_->isVisible());  // resting below the screen, out of sight
        QCOMPARE(
            window_->reminderText(),
            QStringLiteral("快递名称：阿尔法快递   快递单号：A1\n2026-12-02 10:30:00  派件中\n"));
    }

    // Once the lines fill the box, a new reminder scrolls to itself: the box on screen is
    // then what a full drawing of it shows, and "关闭" stays where it belongs, also when the
    // user scrolls.
    void fullBoxScrollsToTheNewLines() {
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        auto* lines = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
        auto* close = window_->findChild<QPushButton*>(QStringLiteral("透明标签1"));
        QWidget* area = lines->viewport();
        PaintedArea paints;
        area->installEventFilter(&paints);
        const auto closeInWindow = [&] { return close->mapTo(window_.get(), QPoint(0, 0)); };
        const auto onScreenIsAFullDrawing = [&] {
            const QPoint at = area->mapTo(window_.get(), QPoint(0, 0));
            const QImage onScreen =
                window_->screen()
                    ->grabWindow(window_->winId(), at.x(), at.y(), area->width(), area->height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            // The box reaches below the window: only what is in it can be on screen.
            paints.drawing = true;
            const QImage drawn = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
            paints.drawing = false;
            return onScreen == drawn.copy(QRect(QPoint(0, 0), onScreen.size()));
        };
        // One reminder at a time, each painted before the next comes, as in a run.
        for (int n = 1; n <= 16; ++n) {
            paints.painted = {};
            window_->addReminder(QStringLiteral("快递单号：A%1\r\n派件中\r\n").arg(n));
            QTRY_VERIFY_WITH_TIMEOUT(!paints.painted.isEmpty(), 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom - 271 - 30, 10000);
        QVERIFY(lines->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(onScreenIsAFullDrawing(), 10000);
        for (int round = 0; round < 3; ++round) {
            paints.painted = {};
            window_->addReminder(QStringLiteral("快递单号：B%1\r\n派件中\r\n").arg(round));
            QTRY_VERIFY2_WITH_TIMEOUT(onScreenIsAFullDrawing(), qPrintable(QString::number(round)),
                                      10000);
            QVERIFY(!paints.painted.isEmpty());
            QCOMPARE(closeInWindow(), QPoint(256, 232));
            QVERIFY2(onScreenIsAFullDrawing(), qPrintable(QString::number(round)));
        }
        lines->verticalScrollBar()->setValue(0);
        QTRY_VERIFY_WITH_TIMEOUT(onScreenIsAFullDrawing(), 10000);
        QCOMPARE(closeInWindow(), QPoint(256, 232));
    }

    // Emptied (a new run clears it), the window does not stay up with only 关闭 in it.
    void emptiedReminderSlidesAway() {
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        window_->addReminder(QStringLiteral("快递单号：A1\r\n派件中\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom - 271 - 30, 10000);
        window_->clearReminders();
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom, 10000);
        QTRY_VERIFY(!window_->isVisible());
        QCOMPARE(window_->reminderText(), QString());
    }

    void doubleClickInTheLinesClosesToo() {
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        window_->addReminder(QStringLiteral("a\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom - 271 - 30, 10000);
        auto* lines = window_->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
        QTest::mouseDClick(lines->viewport(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom, 10000);
    }

    // With the switch off, lines still collect but the window does not move.
    void switchOffCollectsLinesWithoutMoving() {
        switch_->setChecked(false);
        const QPoint parked = window_->pos();
        window_->addReminder(QStringLiteral("one\r\n"));
        window_->addReminder(QStringLiteral("two\r\n"));
        QVERIFY(!window_->isSliding());
        QCOMPARE(window_->pos(), parked);
        QCOMPARE(window_->reminderText(), QStringLiteral("one\ntwo\n"));
        window_->clearReminders();
        QCOMPARE(window_->reminderText(), QString());
    }

    // Unticking the switch mid-slide freezes the window where it is.
    void switchOffMidSlideFreezes() {
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        window_->addReminder(QStringLiteral("a\r\n"));
        QTRY_VERIFY(window_->y() < bottom - 20);
        switch_->setChecked(false);
        window_->switchChanged();
        QTRY_VERIFY(!window_->isSliding());
        const int frozen = window_->y();
        QVERIFY(frozen < bottom && frozen > bottom - 271 - 30);
        QVERIFY(!window_->isSlidingUp());
    }

    // The slide goes at the timer's pace: one pixel per interval, however seldom the
    // window is moved.
    void slideTakesOnePacePerPixel() {
        makeWindow(5);
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        QElapsedTimer clock;
        clock.start();
        window_->addReminder(QStringLiteral("a\r\n"));
        QVERIFY(window_->isSliding());
        QTRY_COMPARE_WITH_TIMEOUT(window_->y(), bottom - 271 - 30, 20000);
        QVERIFY2(clock.elapsed() >= (271 + 30) * 5 - 20,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // Turned round mid-slide, the window goes back from where it is: no jump to either end.
    void reversingMidSlideStartsWhereTheWindowIs() {
        makeWindow(20);  // slow enough to turn it round well before either end
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        QList<int> tops;
        TopsSeen seen(&tops);
        window_->installEventFilter(&seen);
        window_->addReminder(QStringLiteral("a\r\n"));
        QTRY_VERIFY(window_->y() < bottom - 40);
        const int turnedDown = window_->y();
        tops.clear();
        window_->slideDown();
        QTRY_VERIFY(window_->y() > turnedDown + 10);
        QVERIFY(window_->isVisible());
        QVERIFY2(!tops.isEmpty() && std::is_sorted(tops.begin(), tops.end()) &&
                     tops.front() >= turnedDown,
                 qPrintable(QString::number(turnedDown)));
        const int turnedUp = window_->y();
        tops.clear();
        window_->addReminder(QStringLiteral("b\r\n"));
        QTRY_VERIFY(window_->y() < turnedUp - 10);
        QVERIFY2(!tops.isEmpty() && std::is_sorted(tops.rbegin(), tops.rend()) &&
                     tops.front() <= turnedUp,
                 qPrintable(QString::number(turnedUp)));
        // Frozen by the switch, it stays.
        switch_->setChecked(false);
        window_->switchChanged();
        const int frozen = window_->y();
        QTest::qWait(100);  // bounded on purpose: a slide would have moved it by then
        QCOMPARE(window_->y(), frozen);
        QVERIFY(!window_->isSliding());
    }

    // A window manager that keeps windows on screen holds the sinking window at the edge:
    // the slide stops there, and the window is hidden rather than left in sight.
    void keptOnScreenStopsTheSlideDown() {
        makeWindow(20);
        const int bottom = QGuiApplication::primaryScreen()->geometry().bottom() + 1;
        window_->move(window_->x(), bottom - 271 - 30);
        window_->slideDown();
        QTRY_VERIFY(window_->y() > bottom - 271 - 30 + 5);
        window_->move(window_->x(), bottom - 271);  // held fully on screen
        QTRY_VERIFY(!window_->isVisible());
        QCOMPARE(window_->y(), bottom - 271);
        QVERIFY(!window_->isSliding());
    }

private:
    // The window under test, its slide at `pixelMs` milliseconds a pixel, parked and shown.
    void makeWindow(int pixelMs) {
        window_.reset();
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(pixelMs);
        window_ =
            std::make_unique<ReminderWindow>(timer_.get(), [this] { return switch_->isChecked(); });
        window_->park();
        window_->show();
    }

    // Notes every top the window is moved to.
    class TopsSeen : public QObject {
    public:
        explicit TopsSeen(QList<int>* tops) : tops_(tops) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Move) {
                tops_->append(static_cast<QMoveEvent*>(event)->pos().y());
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        QList<int>* tops_;
    };

    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QCheckBox> switch_;
    std::unique_ptr<ReminderWindow> window_;
};

QTEST_MAIN(ReminderTest)
#include "reminder_test.moc"
