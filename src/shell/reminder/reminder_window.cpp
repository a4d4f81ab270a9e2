#include "shell/reminder/reminder_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdlib>

#include "shell/reminder/reminder_slide.h"

namespace tarnelo {

namespace {

// 关闭's place in the window.
constexpr QPoint kClosePlace(256, 232);
constexpr QSize kCloseSize(40, 32);

}  // namespace

ReminderWindow::ReminderWindow(QTimer* slideTimer, std::function<bool()> switchOn)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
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

    slide_ = new QVariantAnimation(this);  // at an even pace: linear
    connect(slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& top) { slideTo(top.toInt()); });
    connect(slide_, &QAbstractAnimation::finished, this, [this] {
        if (!slidingUp_) {
            hide();  // rests below the screen: nothing of it is left in sight
        }
    });
}

bool ReminderWindow::isSliding() const {
    return slide_->state() == QAbstractAnimation::Running;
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
    slide_->stop();
    slidingUp_ = false;
    move(area.x() + area.width() - width(), area.y() + area.height());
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
        slidingUp_ = true;
        startSlide();
    } else {
        slidingUp_ = false;
        slide_->stop();
    }
}

void ReminderWindow::clearReminders() {
    lines_->clear();
    // Nothing left to remind of: the window does not stay up with only 关闭 in it.
    if (isVisible() || slidingUp_) {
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
    slidingUp_ = false;
    startSlide();
}

void ReminderWindow::startSlide() {
    slide_->stop();
    movedTo_.reset();
    const ReminderSlide end =
        reminderSlideEnd({y(), slidingUp_}, switchOn_(), height(), screenBottom());
    slidingUp_ = end.slidingUp;
    if (end.top == y()) {
        // Arrived, or held by the switch: nothing to do until the next reminder or close.
        if (!slidingUp_ && y() >= screenBottom()) {
            hide();
        }
        return;
    }
    slide_->setStartValue(y());
    slide_->setEndValue(end.top);
    slide_->setDuration(std::abs(end.top - y()) * pixelMs_);
    slide_->start();
}

void ReminderWindow::slideTo(int top) {
    if (slide_->state() != QAbstractAnimation::Running) {
        return;  // the animation's new start and end values, before it starts
    }
    // A window manager that keeps windows on screen stops the slide short of the edge.
    if (!slidingUp_ && movedTo_ && y() != *movedTo_) {
        slide_->stop();
        hide();
        return;
    }
    if (!isVisible()) {
        show();
    }
    move(x(), top);
    movedTo_ = top;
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
