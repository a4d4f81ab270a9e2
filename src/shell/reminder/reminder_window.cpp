#include "shell/reminder/reminder_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace tarnelo {

namespace {

// About one frame of a 60 Hz screen: the longest the slide waits between two moves.
constexpr int kSlideFrameMs = 16;

// 关闭's place in the window.
constexpr QPoint kClosePlace(256, 232);
constexpr QSize kCloseSize(40, 32);

}  // namespace

ReminderWindow::ReminderWindow(QTimer* slideTimer, std::function<bool()> switchOn)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      slideTimer_(slideTimer),
      switchOn_(std::move(switchOn)),
      pixelMs_(std::max(slideTimer->interval(), 1)) {
    setObjectName(QStringLiteral("ReminderWindow"));
    setWindowTitle(QStringLiteral("Tarnelo快递跟踪助手提醒您"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(302, 271);

    title_ = new QLabel(QStringLiteral("Tarnelo快递跟踪助手提醒您"), this);
    title_->setObjectName(QStringLiteral("标签1"));
    title_->setGeometry(0, 0, 304, 40);
    title_->setAlignment(Qt::AlignCenter);
    title_->setAutoFillBackground(true);
    QFont titleFont = title_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setStyleSheet(QStringLiteral("background: #2e7d4f; color: white;"));

    lines_ = new QPlainTextEdit(this);
    lines_->setObjectName(QStringLiteral("编辑框1"));
    lines_->setGeometry(1, 41, 303, 239);
    lines_->setReadOnly(true);
    lines_->viewport()->installEventFilter(this);

    // Over the lines, as a child of the text box's viewport rather than of this window: a
    // window-level label over the viewport would keep the box from scrolling its lines by
    // moving their pixels, and every reminder would repaint all of them. The viewport
    // scrolls its children along, so the label is put back after each scroll.
    close_ = new QPushButton(QStringLiteral("关闭"), lines_->viewport());
    close_->setFlat(true);
    close_->setFocusPolicy(Qt::TabFocus);
    close_->setAccessibleName(QStringLiteral("关闭提醒"));
    connect(close_, &QPushButton::clicked, this, &ReminderWindow::slideDown);
    close_->setObjectName(QStringLiteral("透明标签1"));
    closePlace_ = kClosePlace - lines_->pos() - lines_->contentsRect().topLeft();
    close_->setGeometry(QRect(closePlace_, kCloseSize));
    connect(lines_->verticalScrollBar(), &QScrollBar::valueChanged, close_,
            [this] { close_->move(closePlace_); });
    close_->setCursor(Qt::PointingHandCursor);
    close_->setStyleSheet(
        QStringLiteral("QPushButton { color: #1a5fb4; text-decoration: underline; border: none;"
                       " background: transparent; }"));
    close_->raise();
    lines_->setAccessibleName(QStringLiteral("派件提醒"));

    connect(slideTimer_, &QTimer::timeout, this, &ReminderWindow::slideTick);
}

int ReminderWindow::screenBottom() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 0;
    }
    const QRect area = screen->geometry();
    return area.y() + area.height();
}

void ReminderWindow::park() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect();
    move(area.x() + area.width() - width(), area.y() + area.height());
    slide_ = {y(), false};
}

void ReminderWindow::addReminder(const QString& text) {
    QString added = text;
    added.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_->moveCursor(QTextCursor::End);
    lines_->insertPlainText(added);
    lines_->verticalScrollBar()->setValue(lines_->verticalScrollBar()->maximum());
    if (switchOn_()) {
        if (!isVisible()) {
            show();
        }
        slide_.slidingUp = true;
        startSlide();
    } else {
        slide_.slidingUp = false;
        slideTimer_->stop();
    }
}

void ReminderWindow::clearReminders() {
    lines_->clear();
    // Nothing left to remind of: the window does not stay up with only 关闭 in it.
    if (isVisible() || slide_.slidingUp) {
        slideDown();
    }
}

QString ReminderWindow::reminderText() const {
    return lines_->toPlainText();
}

void ReminderWindow::switchChanged() {
    startSlide();
}

void ReminderWindow::slideDown() {
    slide_.slidingUp = false;
    startSlide();
}

void ReminderWindow::startSlide() {
    slideClock_.start();
    pixelsMoved_ = 0;
    slideTimer_->start(pixelMs_);  // the first pixel comes when it would at one a tick
}

void ReminderWindow::slideTick() {
    // A window manager that keeps windows on screen stops the slide short of the edge.
    const bool keptOnScreen = !slide_.slidingUp && movedTo_ && y() != *movedTo_;
    slide_.top = y();
    const qint64 elapsedMs = slideClock_.elapsed();
    const qint64 due = elapsedMs / pixelMs_ - pixelsMoved_;
    if (due < 1 && !keptOnScreen && switchOn_()) {
        slideTimer_->setInterval(static_cast<int>((pixelsMoved_ + 1) * pixelMs_ - elapsedMs));
        return;  // early: the next pixel is not due yet
    }
    const int pixels = static_cast<int>(std::clamp<qint64>(due, 1, height() + screenBottom()));
    const ReminderSlide next =
        reminderSlideStep(slide_, switchOn_(), height(), screenBottom(), pixels);
    slide_.slidingUp = next.slidingUp;
    if (next.top == slide_.top || keptOnScreen) {
        // Arrived, or held by the switch: nothing to do until the next reminder or close.
        slideTimer_->stop();
        movedTo_.reset();
        if (!slide_.slidingUp && (keptOnScreen || slide_.top >= screenBottom())) {
            hide();  // rests below the screen: nothing of it is left in sight
        }
        return;
    }
    if (!isVisible()) {
        show();
    }
    move(x(), next.top);
    movedTo_ = next.top;
    pixelsMoved_ += std::abs(next.top - slide_.top);
    slide_.top = next.top;
    // The next move a frame from now, or when the last pixel is due; once there, one pace
    // later the slide sees that it has arrived, as it would at one pixel a tick.
    const int toGo = slide_.slidingUp
                         ? slide_.top - (screenBottom() - height() - kReminderTaskBarMargin)
                         : screenBottom() - slide_.top;
    const qint64 arrivalMs = (pixelsMoved_ + std::max(toGo, 0)) * pixelMs_;
    const qint64 untilArrival = arrivalMs - slideClock_.elapsed();
    slideTimer_->setInterval(static_cast<int>(
        toGo <= 0 ? pixelMs_ : std::clamp<qint64>(untilArrival, 1, kSlideFrameMs)));
}

bool ReminderWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool linesDoubleClicked =
        watched == lines_->viewport() && event->type() == QEvent::MouseButtonDblClick;
    if (linesDoubleClicked) {
        slideDown();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarnelo
