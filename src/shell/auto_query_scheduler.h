#pragma once
// Automatic re-query: a countdown in seconds below the query button that starts the same
// query as the button when it reaches zero. The interval is measured from the end of the
// previous run: once the results list holds one row per number of that run, the countdown
// starts again from the full interval.
//
// 时钟1 counts down once a second; 时钟2 watches, after a run, for the rows to be complete
// and then restarts the countdown. Both stop while a query runs. Tests drive the handlers
// directly instead of waiting for the timers.

#include <QObject>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace tarnelo {

class MessageSink;

inline constexpr int kSchedulerTickMs = 1000;

// The minutes text read as a number: its leading decimal number, with blanks before it
// skipped and full-width digits, sign and point read as their half-width forms; 0 when
// the text does not begin with a number.
double intervalMinutes(const QString& minutesText);

// The countdown in seconds for a minutes text: minutes × 60 truncated toward zero
// (5 → 300, 0.5 → 30, 1.999 → 119), kept within the range of a 32-bit integer.
int intervalSeconds(const QString& minutesText);

// The controls the scheduler works on; all belong to the main window.
struct AutoQueryControls {
    QCheckBox* toggle = nullptr;         // 选择框_自动查询
    QLineEdit* minutes = nullptr;        // 编辑框_自动查询
    QLabel* countdownPrefix = nullptr;   // 标签_倒计时
    QLabel* countdownSeconds = nullptr;  // 标签_倒计时秒
    QLabel* countdownSuffix = nullptr;   // 标签_自动查询
    QTimer* countdownTimer = nullptr;    // 时钟1
    QTimer* completionTimer = nullptr;   // 时钟2
    QWidget* messageParent = nullptr;    // owner of the message boxes
};

// What the scheduler needs to know about the window around it.
class AutoQueryHost {
public:
    virtual ~AutoQueryHost() = default;
    virtual bool waybillTextEmpty() const = 0;  // 编辑框_单号 holds no text
    virtual int resultRowCount() const = 0;     // rows of 超级列表框1
    // The number of waybill numbers of the current or last run, set by the run.
    virtual int expectedRowCount() const = 0;
    virtual void setExpectedRowCount(int count) = 0;
    virtual void startQuery() = 0;  // what the query button does
};

class AutoQueryScheduler : public QObject {
    Q_OBJECT

public:
    AutoQueryScheduler(const AutoQueryControls& controls, AutoQueryHost& host,
                       MessageSink& messages, QObject* parent = nullptr);

    // Start-up: the box enabled and ticked, both timers running.
    void switchOn();
    // A query is about to start (or to be refused): both timers stop.
    void stopTimers();
    // A run has ended: both timers run again when the box is ticked.
    void runEnded();

    int countdown() const { return countdown_; }

public slots:
    // The box has already changed its state when this runs.
    void toggleClicked();
    void countdownTick();
    void completionTick();

private:
    void refuseInterval(const QString& message);

    AutoQueryControls controls_;
    AutoQueryHost& host_;
    MessageSink& messages_;
    int countdown_ = 0;
};

}  // namespace tarnelo
