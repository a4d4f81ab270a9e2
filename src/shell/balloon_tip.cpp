/*
 * Shows a plain-text tip window near a screen point, flipped to the other side of the point when
 * it would leave the screen's free area. It hides itself after a reading time, or on any click,
 * key press or window deactivation seen by an application-wide event filter, which is installed
 * only while the tip is shown.
 */
#include "shell/balloon_tip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace tarnelo {

namespace {

constexpr int kReadingTimeMs = 30000;
constexpr int kMaxTipWidth = 640;
const QPoint kOffsetFromPointer(12, 16);

}  // namespace

BalloonTip::BalloonTip(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("气球提示框1"));
    // Plain text, so markup in the tip is shown as typed.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setMargin(8);
    setStyleSheet(
        QStringLiteral("QLabel { background: #fffbe6; color: #222; "
                       "border: 1px solid #b99b4a; border-radius: 4px; }"));
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kReadingTimeMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonTip::showAt(const QPoint& screenPoint, const QString& text) {
    setText(text);
    setMaximumWidth(kMaxTipWidth);
    // Sizes the label to its text, capped at 640 pixels wide; lines break only where the text has
    // line breaks.
    adjustSize();

    QPoint topLeft = screenPoint + kOffsetFromPointer;
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect area = screen->availableGeometry();
        // Past the right edge the tip goes to the left of the point: with the point at x 1800,
        // width 300 and the area ending at 1919, 1812 + 300 overflows, so x becomes 1496, never
        // left of the area.
        if (topLeft.x() + width() > area.right()) {
            topLeft.setX(std::max(area.left(), screenPoint.x() - width() - 4));
        }
        if (topLeft.y() + height() > area.bottom()) {
            topLeft.setY(std::max(area.top(), screenPoint.y() - height() - 4));
        }
    }
    move(topLeft);
    show();
    raise();
    hideTimer_.start();
    // Application-wide, so a click or key in any window hides the tip; hideEvent takes the filter
    // away again.
    qApp->installEventFilter(this);
}

bool BalloonTip::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            hide();
            break;
        default:
            break;
    }
    // False lets the click or key still reach its target.
    return false;
}

void BalloonTip::hideEvent(QHideEvent* event) {
    hideTimer_.stop();
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}

}  // namespace tarnelo
