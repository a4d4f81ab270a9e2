/*
 * Builds and runs the popup tip. The constructor lays out a header label over a read-only,
 * non-wrapping text body and sets up a single-shot hide timer. showAt splits the text, sizes the
 * frame and places it on the screen under the point, shows it and starts filtering every
 * application event. The event filter then hides the tip, and hideEvent undoes the timer and the
 * filter for every way the tip is hidden. The timer restarts on each show and on each press inside
 * the tip.
 */
#include "shell/widgets/balloon_tip.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnelo {

namespace {

constexpr int kReadingTimeMs = 30000;
constexpr int kMaxTipWidth = 640;
constexpr int kMargin = 8;
const QPoint kOffsetFromPointer(12, 16);

}  // namespace

BalloonTip::BalloonTip(QWidget* parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    // The style sheet's QFrame# selector matches this object name, so the two must change
    // together.
    setObjectName(QStringLiteral("气球提示框1"));
    setAccessibleName(QStringLiteral("走件流程"));
    setStyleSheet(QStringLiteral(
        "QFrame#气球提示框1 { background: #fffbe6; border: 1px solid #b99b4a; "
        "border-radius: 4px; }"
        "QLabel, QPlainTextEdit { background: transparent; color: #222; border: none; }"));
    header_ = new QLabel(this);
    header_->setTextFormat(Qt::PlainText);
    header_->setWordWrap(false);
    body_ = new QPlainTextEdit(this);
    body_->setAccessibleName(QStringLiteral("走件记录"));
    body_->setReadOnly(true);
    body_->setLineWrapMode(QPlainTextEdit::NoWrap);
    body_->setFrameShape(QFrame::NoFrame);
    body_->document()->setDocumentMargin(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(body_);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kReadingTimeMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void BalloonTip::showAt(const QPoint& screenPoint, const QString& text) {
    text_ = text;
    // Text up to the first line break is the header, and the rest, less one trailing break, is the
    // body: "A\nB\nC\n" gives header "A" and body "B\nC", and text without a break leaves the body
    // empty and hidden.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    header_->setText(lineEnd < 0 ? text : text.left(lineEnd));
    QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    if (rest.endsWith(QLatin1Char('\n'))) {
        rest.chop(1);
    }
    body_->setPlainText(rest);
    body_->setVisible(!rest.isEmpty());

    // Used only when neither the point's screen nor a primary screen is found.
    QRect area(QPoint(0, 0), QSize(kMaxTipWidth, 600));
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        area = screen->availableGeometry();
    } else if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        area = primary->availableGeometry();
    }

    // The size the whole text wants, then cut to the screen: the body scrolls, the header
    // line keeps its full width.
    const QFontMetrics metrics(body_->font());
    int bodyWidth = 0;
    for (const QString& line : rest.split(QLatin1Char('\n'))) {
        bodyWidth = std::max(bodyWidth, metrics.horizontalAdvance(line));
    }
    // Lines are the breaks plus one, so "B\nC" counts 2.
    const int lineCount = rest.isEmpty() ? 0 : static_cast<int>(rest.count(QLatin1Char('\n'))) + 1;
    const int scrollBar = body_->verticalScrollBar()->sizeHint().width();
    // Layout margins on both sides plus one border pixel on each: 2 * 8 + 2 = 18.
    const int frame = 2 * kMargin + 2;
    const int headerWidth = header_->sizeHint().width();
    // Only the body's part is capped at kMaxTipWidth: a header 700 wide with a body of 300 (plus
    // scroll bar 17 and 4) gives max(700, 321) + 18 = 718, limited next by the screen.
    const int wantedWidth =
        std::max(headerWidth, std::min(bodyWidth + scrollBar + 4, kMaxTipWidth)) + frame;
    const int wantedHeight = header_->sizeHint().height() + lineCount * metrics.lineSpacing() +
                             (lineCount > 0 ? metrics.lineSpacing() / 2 : 0) + frame;
    const QSize size(std::min(wantedWidth, area.width()), std::min(wantedHeight, area.height()));
    setFixedSize(size);

    QPoint topLeft = screenPoint + kOffsetFromPointer;
    // QRect's right() is the last pixel inside, hence the + 1; when the tip would pass the edge,
    // it flips to the other side of the point, 4 pixels away.
    if (topLeft.x() + size.width() > area.right() + 1) {
        topLeft.setX(std::max(area.left(), screenPoint.x() - size.width() - 4));
    }
    if (topLeft.y() + size.height() > area.bottom() + 1) {
        topLeft.setY(std::max(area.top(), screenPoint.y() - size.height() - 4));
    }
    // Still too large for the space beside the pointer: the screen's area decides.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), area.right() + 1 - size.width()));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), area.bottom() + 1 - size.height()));
    move(topLeft);
    show();
    // The newest event is the last line: a course too long for the screen opens scrolled
    // to it.
    body_->verticalScrollBar()->setValue(body_->verticalScrollBar()->maximum());
    raise();
    hideTimer_.start();
    // On the application, so presses and keys in any widget reach eventFilter until hideEvent
    // removes it.
    qApp->installEventFilter(this);
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // A press inside the tip scrolls it; anywhere else it closes the tip.
            auto* widget = qobject_cast<QWidget*>(watched);
            // A press on a non-widget object or on a widget outside the tip hides it; a press
            // inside restarts the reading time.
            if (widget == nullptr || (widget != this && !isAncestorOf(widget))) {
                hide();
            } else {
                hideTimer_.start();
            }
            break;
        }
        case QEvent::KeyPress:
            hide();
            break;
        case QEvent::WindowDeactivate:
            // Deactivating the tip's own window is ignored; any other window losing activation
            // closes it.
            if (watched != this) {
                hide();
            }
            break;
        default:
            break;
    }
    // Always false, so every event still reaches its target.
    return false;
}

void BalloonTip::hideEvent(QHideEvent* event) {
    hideTimer_.stop();
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

}  // namespace tarnelo
