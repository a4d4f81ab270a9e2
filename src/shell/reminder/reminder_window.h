#pragma once
// ReminderWindow: the small frameless window that lists the parcels found out for
// delivery. It is never closed; it rests below the bottom-right corner of the primary
// screen, hidden, and slides up when a reminder comes, down again (and out of sight) when
// the user closes it.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScreen;
class QVariantAnimation;

namespace tarnelo {

class ReminderWindow : public QWidget {
    Q_OBJECT

public:
    // `switchOn` reads the switch 选择框_派件提示开关. `slideTimer` (时钟3) gives the slide's
    // pace: one pixel per interval the timer has when this window is made. The window moves
    // with Qt's animation timer, once a frame (a screen shows no more than a frame at a
    // time anyway), and the slide takes as long as one pixel per tick of 时钟3 would; the
    // timer itself is never started.
    ReminderWindow(QTimer* slideTimer, std::function<bool()> switchOn);

    // Moves the window just below the bottom-right corner of the primary screen.
    void park();

    // Adds reminder text at the end ("\r\n" or "\n" line breaks) and slides the window
    // up when the switch is on; with the switch off the text is added and nothing moves.
    void addReminder(const QString& text);
    // Empties the window; one in sight slides away.
    void clearReminders();
    QString reminderText() const;

    bool isSlidingUp() const { return slidingUp_; }
    // Whether the window is moving now; nothing runs once it rests.
    bool isSliding() const;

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
    void slideTo(int top);
    int screenBottom() const;

    std::function<bool()> switchOn_;
    QLabel* title_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QPushButton* close_ = nullptr;        // 透明标签1, drawn as a link
    QPoint closePlace_;                   // in the text box's viewport
    QVariantAnimation* slide_ = nullptr;  // the window's top
    bool slidingUp_ = false;              // false: sliding down (or resting below the screen)
    std::optional<int> movedTo_;          // the top the slide last asked for
    int pixelMs_ = 1;                     // the slide's pace: milliseconds per pixel
};

}  // namespace tarnelo
