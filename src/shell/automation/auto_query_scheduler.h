#pragma once
// Automatic re-query: a countdown in seconds below the query button ("还有：N 秒自动查询",
// N never below 0) that starts the same query as the button when it reaches zero. The interval is
// measured from the end of the previous run: once the results list holds one row per number of that
// run, the countdown starts again from the full interval.
//
// 时钟1 counts down once a second; 时钟2 watches, after a run, for the rows to be complete
// and then restarts the countdown. Both stop while a query runs. Tests drive the handlers
// directly instead of waiting for the timers.

#include <QObject>
#include <QString>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

namespace tarnelo {

class MessageSink;

inline constexpr int kSchedulerTickMs = 1000;

// The minutes text as a whole number of minutes >= 1: digits only (full-width ones read as
// half-width), blanks around them allowed; nothing for anything else, and for an interval
// whose seconds would not fit a countdown.
std::optional<int> wholeMinutes(const QString& minutesText);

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
    // The timer's run: what the query button does, less the numbers the skip rule leaves out.
    virtual void startQuery() = 0;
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
    // A run has ended: when the box is ticked, the countdown starts again from the full
    // interval and both timers run.
    void runEnded();
    // The kept settings were put into the controls: the minutes box's interval is the one
    // in use from now on, and a running countdown starts again from it.
    void settingsRestored();
    // A query was refused before it ran: the countdown starts again from the full interval.
    void queryRefused();

    int countdown() const { return countdown_; }
    // The interval in use; a refused minutes text leaves it as it was.
    int intervalMinutes() const { return minutes_; }

public slots:
    // The box has already changed its state when this runs.
    void toggleClicked();
    void countdownTick();
    void completionTick();
    // The minutes box was edited (it lost the focus, or Enter was pressed): a valid text
    // becomes the interval, and a running countdown starts again from it; any other text is
    // refused and the box shows the interval in use again.
    void minutesEdited();

private:
    // Reads the minutes box; false (with the message shown) when it was refused.
    bool acceptMinutesText();
    void restartCountdown();
    void showCountdown();

    AutoQueryControls controls_;
    AutoQueryHost& host_;
    MessageSink& messages_;
    int countdown_ = 0;
    int minutes_ = 5;
};

}  // namespace tarnelo
