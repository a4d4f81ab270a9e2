#pragma once
// ReminderWindow: the small frameless window that lists the parcels found out for
// delivery. It is never closed; it rests below the bottom-right corner of the primary
// screen, hidden, and slides up when a reminder comes, down again (and out of sight) when
// the user closes it.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "shell/reminder/reminder_slide.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScreen;

namespace tarnelo {

class ReminderWindow : public QWidget {
    Q_OBJECT

public:
    // `switchOn` reads the switch 选择框_派件提示开关; `slideTimer` (时钟3) drives the slide,
    // whose pace is one pixel per interval the timer has when this window is made. The
    // window moves at that pace, several pixels a frame: a screen shows no more than a frame
    // at a time anyway, and a timer ticking once a pixel wakes the program hundreds of times
    // a second. The slide takes as long as one pixel per tick would.
    ReminderWindow(QTimer* slideTimer, std::function<bool()> switchOn);

    // Moves the window just below the bottom-right corner of the primary screen.
    void park();

    // Adds reminder text at the end ("\r\n" or "\n" line breaks) and slides the window
    // up when the switch is on; with the switch off the text is added and nothing moves.
    void addReminder(const QString& text);
    // Empties the window; one in sight slides away.
    void clearReminders();
    QString reminderText() const;

    bool isSlidingUp() const { return slide_.slidingUp; }

    // The switch changed: lets the slide pick up its state again.
    void switchChanged();

public slots:
    // Slides the window back below the screen edge; its text stays.
    void slideDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // (Re)starts the slide from where the window is, at its pace.
    void startSlide();
    void slideTick();
    int screenBottom() const;

    QTimer* slideTimer_;
    std::function<bool()> switchOn_;
    QLabel* title_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QPushButton* close_ = nullptr;  // 透明标签1, drawn as a link
    QPoint closePlace_;             // in the text box's viewport
    ReminderSlide slide_;
    std::optional<int> movedTo_;  // the top the last slide step asked for
    int pixelMs_ = 1;             // the slide's pace: milliseconds per pixel
    QElapsedTimer slideClock_;    // since the slide (or its last change of direction) began
    qint64 pixelsMoved_ = 0;      // since then
};

}  // namespace tarnelo
