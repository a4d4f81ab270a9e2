// The automatic re-query: the interval check, the tick box, both timers and the states
// they form, driven by calling the handlers instead of waiting for the timers.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <memory>

#include "shell/automation/auto_query_scheduler.h"
#include "shell/widgets/message_sink.h"

using namespace tarnelo;

namespace {

const QString kCaption = QStringLiteral("时间设置：");
const QString kRefused = QStringLiteral("请输入大于0的整数（分钟）");
const QString kTooShort =
    QStringLiteral("自动查询过快，可能会被网站屏蔽IP，建议5分钟查询一次，是否返回修改？");

// Records every box and answers questions from a preset answer.
class RecordingSink : public MessageSink {
public:
    void information(QWidget*, const QString& text, const QString& caption) override {
        shown << QStringLiteral("info:") + text;
        captions << caption;
    }
    bool askYesNo(QWidget*, const QString& text, const QString& caption) override {
        shown << QStringLiteral("ask:") + text;
        captions << caption;
        return answerYes;
    }
    QStringList shown;
    QStringList captions;
    bool answerYes = true;
};

class FakeWindow : public AutoQueryHost {
public:
    bool waybillTextEmpty() const override { return waybillEmpty; }
    int resultRowCount() const override { return rows; }
    int expectedRowCount() const override { return expected; }
    void setExpectedRowCount(int count) override { expected = count; }
    // Like the query button: the query stops both timers first.
    void startQuery() override {
        ++queries;
        scheduler->stopTimers();
    }
    bool waybillEmpty = false;
    int rows = 0;
    int expected = 0;
    int queries = 0;
    AutoQueryScheduler* scheduler = nullptr;
};

}  // namespace

class SchedulerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wholeMinutesOnly_data();
    void wholeMinutesOnly();
    void tickingTheBox_data();
    void tickingTheBox();
    void untickingAlwaysSwitchesOff_data();
    void untickingAlwaysSwitchesOff();
    void completionWatchKeepsAnUntickedBoxOff();
    void countdownStartsQueryAtZero();
    void refusedQueryRestartsTheCountdown();
    void completionWatchWaitsForAllRows();
    void editedMinutesAreCheckedAndOldIntervalStays();
    void restoredIntervalIsCountedDown();
    void startUpCountsFromFullInterval();
    void runLifecycle_data();
    void runLifecycle();
    void manualQueryRestartsFullInterval();

private:
    void tickBox() { toggle_->click(); }

    std::unique_ptr<QWidget> window_;
    QCheckBox* toggle_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QLabel* prefix_ = nullptr;
    QLabel* seconds_ = nullptr;
    QLabel* suffix_ = nullptr;
    QTimer* clock1_ = nullptr;
    QTimer* clock2_ = nullptr;
    std::unique_ptr<RecordingSink> sink_;
    std::unique_ptr<FakeWindow> host_;
    std::unique_ptr<AutoQueryScheduler> scheduler_;
};

void SchedulerTest::init() {
    window_ = std::make_unique<QWidget>();
    toggle_ = new QCheckBox(QStringLiteral("自动查询"), window_.get());
    minutes_ = new QLineEdit(QStringLiteral("5"), window_.get());
    prefix_ = new QLabel(QStringLiteral("还有："), window_.get());
    seconds_ = new QLabel(window_.get());
    suffix_ = new QLabel(QStringLiteral("秒自动查询"), window_.get());
    clock1_ = new QTimer(window_.get());
    clock2_ = new QTimer(window_.get());
    sink_ = std::make_unique<RecordingSink>();
    host_ = std::make_unique<FakeWindow>();
    AutoQueryControls controls;
    controls.toggle = toggle_;
    controls.minutes = minutes_;
    controls.countdownPrefix = prefix_;
    controls.countdownSeconds = seconds_;
    controls.countdownSuffix = suffix_;
    controls.countdownTimer = clock1_;
    controls.completionTimer = clock2_;
    controls.messageParent = window_.get();
    scheduler_ = std::make_unique<AutoQueryScheduler>(controls, *host_, *sink_);
    host_->scheduler = scheduler_.get();
}

void SchedulerTest::cleanup() {
    scheduler_.reset();
    window_.reset();
    host_.reset();
    sink_.reset();
}

void SchedulerTest::wholeMinutesOnly_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("accepted");  // 0: refused
    QTest::newRow("five") << "5" << 5;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("full-width digits") << "１０" << 10;
    QTest::newRow("blanks around") << " 　5\t" << 5;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-2" << 0;
    QTest::newRow("fraction") << "0.5" << 0;
    QTest::newRow("whole with a point") << "5.0" << 0;
    QTest::newRow("trailing words") << "5分钟" << 0;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "  " << 0;
    QTest::newRow("largest countdown") << "35791394" << 35791394;
    QTest::newRow("seconds beyond 32 bits") << "35791395" << 0;
    QTest::newRow("far beyond") << QString(400, u'9') << 0;
}

void SchedulerTest::wholeMinutesOnly() {
    QFETCH(QString, minutes);
    QFETCH(int, accepted);
    QCOMPARE(wholeMinutes(minutes).value_or(0), accepted);
}

void SchedulerTest::tickingTheBox_data() {
    QTest::addColumn<bool>("waybillEmpty");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("tickedAfter");
    QTest::addColumn<bool>("counting");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<QString>("minutesAfter");

    const QStringList none;
    const QStringList refused{"info:" + kRefused};
    QTest::newRow("five minutes") << false << "5" << true << none << true << true << 300 << "5";
    QTest::newRow("full-width ten")
        << false << "１０" << true << none << true << true << 600 << "１０";
    // A refused text puts the interval in use (5) back and counts down from it.
    QTest::newRow("empty minutes") << false << "" << true << refused << true << true << 300 << "5";
    QTest::newRow("zero") << false << "0" << true << refused << true << true << 300 << "5";
    QTest::newRow("fraction") << false << "4.5" << true << refused << true << true << 300 << "5";
    QTest::newRow("negative") << false << "-1" << true << refused << true << true << 300 << "5";
    QTest::newRow("too fast, go back")
        << false << "1" << true << QStringList{"ask:" + kTooShort} << false << false << 0 << "1";
    QTest::newRow("too fast, keep it")
        << false << "1" << false << QStringList{"ask:" + kTooShort} << true << true << 60 << "1";
    QTest::newRow("empty waybill box only ticks")
        << true << "5" << true << none << true << false << 0 << "5";
}

// Ticking checks the interval, asks when it is short, and starts the countdown, which is
// shown at once as "还有：N 秒自动查询".
void SchedulerTest::tickingTheBox() {
    QFETCH(bool, waybillEmpty);
    QFETCH(QString, minutes);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, boxes);
    QFETCH(bool, tickedAfter);
    QFETCH(bool, counting);
    QFETCH(int, countdown);
    QFETCH(QString, minutesAfter);

    host_->waybillEmpty = waybillEmpty;
    minutes_->setText(minutes);
    sink_->answerYes = answerYes;
    tickBox();

    QCOMPARE(sink_->shown, boxes);
    for (const QString& caption : sink_->captions) {
        QCOMPARE(caption, kCaption);
    }
    QCOMPARE(toggle_->isChecked(), tickedAfter);
    QCOMPARE(clock1_->isActive(), counting);
    QVERIFY(!clock2_->isActive());
    QCOMPARE(scheduler_->countdown(), countdown);
    QCOMPARE(minutes_->text(), minutesAfter);
    if (counting) {
        QCOMPARE(clock1_->interval(), kSchedulerTickMs);
        QCOMPARE(prefix_->text() + seconds_->text() + " " + suffix_->text(),
                 QStringLiteral("还有：%1 秒自动查询").arg(countdown));
    }
}

void SchedulerTest::untickingAlwaysSwitchesOff_data() {
    QTest::addColumn<bool>("waybillEmpty");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("valid minutes") << false << "5";
    QTest::newRow("minutes emptied meanwhile") << false << "";
    QTest::newRow("minutes zero meanwhile") << false << "0";
    QTest::newRow("waybill box emptied meanwhile") << true << "5";
}

// Unticking stops the countdown and clears its labels whatever the boxes hold, without a
// message; the completion watch is left alone.
void SchedulerTest::untickingAlwaysSwitchesOff() {
    QFETCH(bool, waybillEmpty);
    QFETCH(QString, minutes);
    tickBox();
    scheduler_->countdownTick();
    clock2_->start(kSchedulerTickMs);
    QVERIFY(clock1_->isActive());

    host_->waybillEmpty = waybillEmpty;
    minutes_->setText(minutes);
    tickBox();

    QVERIFY(!toggle_->isChecked());
    QVERIFY(!clock1_->isActive());
    QVERIFY(clock2_->isActive());
    QCOMPARE(prefix_->text(), QString());
    QCOMPARE(seconds_->text(), QString());
    QCOMPARE(suffix_->text(), QString());
    QCOMPARE(sink_->shown, QStringList());
}

// As at start-up with 自动查询 kept unticked: switched on, unticked before the watch's first
// tick. The watch still ends, but the countdown that would start a query stays off.
void SchedulerTest::completionWatchKeepsAnUntickedBoxOff() {
    scheduler_->switchOn();
    tickBox();
    QVERIFY(!toggle_->isChecked());
    QVERIFY(clock2_->isActive());

    scheduler_->completionTick();

    QVERIFY(!clock2_->isActive());
    QVERIFY(!clock1_->isActive());
    QCOMPARE(prefix_->text() + seconds_->text() + suffix_->text(), QString());
}

// The label shows the value after the decrement; the tick that reaches 0 starts one query.
void SchedulerTest::countdownStartsQueryAtZero() {
    tickBox();
    scheduler_->countdownTick();
    QCOMPARE(seconds_->text(), QStringLiteral("299"));
    for (int i = 0; i < 298; ++i) {
        scheduler_->countdownTick();
    }
    QCOMPARE(seconds_->text(), QStringLiteral("1"));
    QCOMPARE(host_->queries, 0);
    scheduler_->countdownTick();
    QCOMPARE(seconds_->text(), QStringLiteral("0"));
    QCOMPARE(host_->queries, 1);
    QVERIFY(!clock1_->isActive());
}

// The tick that reaches 0 starts a query; when that query is refused (an empty list) the
// countdown starts again from the full interval instead of standing still. Ticks that
// find it at 0 never show a negative number nor start another query.
void SchedulerTest::refusedQueryRestartsTheCountdown() {
    minutes_->setText(QStringLiteral("5"));
    tickBox();
    for (int i = 0; i < 300; ++i) {
        scheduler_->countdownTick();
    }
    QCOMPARE(host_->queries, 1);
    for (int i = 0; i < 3; ++i) {
        scheduler_->countdownTick();
        QCOMPARE(seconds_->text(), QStringLiteral("0"));
    }
    QCOMPARE(host_->queries, 1);

    scheduler_->queryRefused();
    QCOMPARE(scheduler_->countdown(), 300);
    QCOMPARE(seconds_->text(), QStringLiteral("300"));
    QVERIFY(clock1_->isActive());
    scheduler_->countdownTick();
    QCOMPARE(seconds_->text(), QStringLiteral("299"));
}

// The watch restarts the countdown only once every number of the run has its row.
void SchedulerTest::completionWatchWaitsForAllRows() {
    toggle_->setChecked(true);  // the watch runs only after a run with the box ticked
    host_->setExpectedRowCount(3);
    host_->rows = 2;
    clock2_->start(kSchedulerTickMs);
    scheduler_->completionTick();
    QVERIFY(clock2_->isActive());
    QCOMPARE(host_->expected, 3);
    QCOMPARE(scheduler_->countdown(), 0);

    host_->rows = 3;
    scheduler_->completionTick();
    QVERIFY(!clock2_->isActive());
    QVERIFY(clock1_->isActive());
    QCOMPARE(scheduler_->countdown(), 300);
    QCOMPARE(host_->expected, 0);
}

// An edited interval is taken when it is a whole number >= 1; anything else is refused
// with the message, and the box shows the interval in use again.
void SchedulerTest::editedMinutesAreCheckedAndOldIntervalStays() {
    scheduler_->switchOn();
    minutes_->setText(QStringLiteral("abc"));
    scheduler_->minutesEdited();
    QCOMPARE(sink_->shown, QStringList{"info:" + kRefused});
    QCOMPARE(minutes_->text(), QStringLiteral("5"));
    QCOMPARE(scheduler_->intervalMinutes(), 5);

    // A new interval takes effect when the box is left (or Enter pressed): the running
    // countdown starts again from it.
    minutes_->setText(QStringLiteral("10"));
    scheduler_->minutesEdited();
    QCOMPARE(sink_->shown.size(), 1);
    QCOMPARE(scheduler_->countdown(), 600);
    QCOMPARE(seconds_->text(), QStringLiteral("600"));
    scheduler_->countdownTick();
    scheduler_->minutesEdited();  // left again unchanged: the countdown goes on
    QCOMPARE(scheduler_->countdown(), 599);
    scheduler_->completionTick();
    QCOMPARE(scheduler_->countdown(), 600);
}

// The interval kept from the last session is put into the box after the scheduler was
// made and switched on: it is the one counted down, not the layout's 5 minutes. A kept
// text that is no interval leaves the layout's.
void SchedulerTest::restoredIntervalIsCountedDown() {
    scheduler_->switchOn();
    QCOMPARE(scheduler_->countdown(), 300);
    minutes_->setText(QStringLiteral("1"));
    scheduler_->settingsRestored();
    QCOMPARE(scheduler_->intervalMinutes(), 1);
    QCOMPARE(scheduler_->countdown(), 60);
    QCOMPARE(seconds_->text(), QStringLiteral("60"));

    minutes_->setText(QStringLiteral("x"));
    scheduler_->settingsRestored();
    QCOMPARE(scheduler_->intervalMinutes(), 1);
    QCOMPARE(minutes_->text(), QStringLiteral("1"));
    QVERIFY(sink_->shown.isEmpty());
}

// Start-up switches on with both timers and shows the full interval at once; a countdown
// tick that comes before the watch's never shows a negative number.
void SchedulerTest::startUpCountsFromFullInterval() {
    toggle_->setEnabled(false);
    scheduler_->switchOn();
    QVERIFY(toggle_->isEnabled());
    QVERIFY(toggle_->isChecked());
    QVERIFY(clock1_->isActive());
    QVERIFY(clock2_->isActive());
    QCOMPARE(seconds_->text(), QStringLiteral("300"));
    scheduler_->countdownTick();
    QCOMPARE(seconds_->text(), QStringLiteral("299"));
    scheduler_->completionTick();
    scheduler_->countdownTick();
    QCOMPARE(seconds_->text(), QStringLiteral("299"));
    QVERIFY(!clock2_->isActive());
}

void SchedulerTest::runLifecycle_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("runEnds");
    QTest::addColumn<bool>("clock1After");
    QTest::addColumn<bool>("clock2After");
    // Running: both stopped; then Awaiting rows or Off, by the box.
    QTest::newRow("running") << true << false << false << false;
    QTest::newRow("run ends ticked: awaiting rows") << true << true << true << true;
    QTest::newRow("run ends unticked: off") << false << true << false << false;
}

// A query stops both timers; its end restarts both only while the box is ticked.
void SchedulerTest::runLifecycle() {
    QFETCH(bool, ticked);
    QFETCH(bool, runEnds);
    QFETCH(bool, clock1After);
    QFETCH(bool, clock2After);
    scheduler_->switchOn();
    toggle_->setChecked(ticked);
    scheduler_->stopTimers();
    QVERIFY(!clock1_->isActive());
    QVERIFY(!clock2_->isActive());
    if (runEnds) {
        scheduler_->runEnded();
    }
    QCOMPARE(clock1_->isActive(), clock1After);
    QCOMPARE(clock2_->isActive(), clock2After);
    QCOMPARE(toggle_->isChecked(), ticked);
}

// Pressing the button during a countdown stops it; after that run the countdown restarts
// from the full interval at its end, and again once the rows are there.
void SchedulerTest::manualQueryRestartsFullInterval() {
    tickBox();
    for (int i = 0; i < 100; ++i) {
        scheduler_->countdownTick();
    }
    QCOMPARE(scheduler_->countdown(), 200);

    for (const int numbers : {2, 0}) {
        host_->startQuery();
        host_->setExpectedRowCount(numbers);
        host_->rows = numbers;
        scheduler_->runEnded();
        QCOMPARE(scheduler_->countdown(), 300);  // at once, whatever was left before
        scheduler_->countdownTick();
        scheduler_->completionTick();
        QCOMPARE(scheduler_->countdown(), 300);
        QVERIFY(clock1_->isActive());
        QVERIFY(!clock2_->isActive());
    }
    QCOMPARE(host_->queries, 2);
}

QTEST_MAIN(SchedulerTest)
#include "scheduler_test.moc"
