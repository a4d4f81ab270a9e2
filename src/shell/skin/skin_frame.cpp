/*
 * Draws the three title buttons of a frameless window and moves the window when its caption band
 * is pressed. SkinFrame is a child object of the window: it creates the buttons as children of the
 * window, wires their clicks to minimise, maximise-or-restore and close, and filters the window's
 * events to keep the buttons at the top right after every resize. The same filter, also installed
 * on pass-through widgets, turns a left press inside the band into a platform move or, where the
 * platform refuses, into a drag carried by that widget's moves until its release.
 */
#include "shell/skin/skin_frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "shell/skin/skin_painting.h"

namespace tarnelo {

namespace {

// Each title button is this wide; the painting side reserves 3 × 32 for the three of them, so the
// two numbers must change together.
constexpr int kTitleButtonWidth = 32;
// The close button's hover fill is this fixed colour, not a shade of the accent.
const QColor kCloseHover(0xE8, 0x11, 0x23);

}  // namespace

SkinTitleButton::SkinTitleButton(Kind kind, std::function<QColor()> accent, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), accent_(std::move(accent)) {
    // Hover handling lets entering and leaving repaint the button, whose look depends on
    // underMouse.
    setAttribute(Qt::WA_Hover);
    // Clicking a title button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // Sized once to 32 × kTitleStripHeight; placeButtons steps left by this width.
    resize(sizeHint());
}

QSize SkinTitleButton::sizeHint() const {
    return {kTitleButtonWidth, kTitleStripHeight};
}

void SkinTitleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Asked on every paint, so a new accent shows at the button's next repaint without the button
    // being told.
    const QColor accent = accent_();
    if (isDown() || underMouse()) {
        // Pressed is deeper than hovered: darker(150) against darker(125).
        const QColor hover = kind_ == kClose ? kCloseHover : accent.darker(isDown() ? 150 : 125);
        painter.fillRect(rect(), hover);
    }
    // White glyph over a dark accent or over the hover fill, near-black otherwise.
    painter.setPen(QPen(
        isDarkColour(accent) || underMouse() ? QColor(Qt::white) : QColor(0x20, 0x20, 0x20), 1.2));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = QRectF(rect()).center();
    // Half the glyph's side: each glyph spans 9 pixels around the button's centre.
    constexpr qreal half = 4.5;
    switch (kind_) {
        case kMinimise:
            painter.drawLine(QPointF(centre.x() - half, centre.y() + 0.5),
                             QPointF(centre.x() + half, centre.y() + 0.5));
            break;
        case kMaximise:
            painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
            break;
        case kClose:
            painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
            painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
            break;
    }
}

// The band is at least kMinimumCaptionHeight, so a height of 10 becomes 25; as a child of the
// window this frame is deleted with it.
SkinFrame::SkinFrame(QWidget& window, int captionHeight, std::function<QColor()> accent)
    : QObject(&window),
      window_(window),
      captionHeight_(std::max(captionHeight, kMinimumCaptionHeight)),
      minimise_(new SkinTitleButton(SkinTitleButton::kMinimise, accent, &window)),
      maximise_(new SkinTitleButton(SkinTitleButton::kMaximise, accent, &window)),
      close_(new SkinTitleButton(SkinTitleButton::kClose, accent, &window)) {
    minimise_->setObjectName(QStringLiteral("skinMinimiseButton"));
    maximise_->setObjectName(QStringLiteral("skinMaximiseButton"));
    close_->setObjectName(QStringLiteral("skinCloseButton"));
    minimise_->setToolTip(QStringLiteral("最小化"));
    maximise_->setToolTip(QStringLiteral("最大化"));
    close_->setToolTip(QStringLiteral("关闭"));
    // Drawn, not captioned: a screen reader says these names.
    for (SkinTitleButton* button : {minimise_, maximise_, close_}) {
        button->setAccessibleName(button->toolTip());
    }
    connect(minimise_, &QAbstractButton::clicked, &window, &QWidget::showMinimized);
    // The one button maximises a normal window and restores a maximised one.
    connect(maximise_, &QAbstractButton::clicked, &window, [&window] {
        if (window.isMaximized()) {
            window.showNormal();
        } else {
            window.showMaximized();
        }
    });
    // An ordinary close request: the window decides whether it closes.
    connect(close_, &QAbstractButton::clicked, &window, &QWidget::close);
    // The window itself is watched for resizes and for presses in its band.
    window.installEventFilter(this);
    // Placed once now, as the window may already have the size it keeps, and then no resize event
    // would come.
    placeButtons();
}

void SkinFrame::addPassThrough(QWidget* widget) {
    // The window is skipped: the constructor already filters it.
    if (widget != nullptr && widget != &window_) {
        widget->installEventFilter(this);
    }
}

void SkinFrame::placeButtons() {
    // Starting one pixel in leaves the window's right border line uncovered. With a window 800
    // wide the close button goes to x 767, maximise to 735, minimise to 703.
    int left = window_.width() - 1;
    for (SkinTitleButton* button : {close_, maximise_, minimise_}) {
        left -= button->width();
        button->move(left, 0);
        // Raised above the window's other children, which could otherwise cover the top-right
        // corner.
        button->raise();
    }
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
    // A resize is handled here and not consumed; the window still gets it.
    if (watched == &window_ && event->type() == QEvent::Resize) {
        placeButtons();
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // Events arrive from the window and from each pass-through widget; the receiving
            // widget is passed so its press position can be mapped.
            return handleMouse(qobject_cast<QWidget*>(watched), event);
        default:
            return false;
    }
}

bool SkinFrame::handleMouse(QWidget* widget, QEvent* event) {
    if (widget == nullptr) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a left press on a window that is not maximised can start a drag.
        if (mouse->button() != Qt::LeftButton || window_.isMaximized()) {
            return false;
        }
        // Mapped into window coordinates so presses on pass-through widgets are measured against
        // the same band as presses on the window.
        const QPoint inWindow = widget->mapTo(&window_, mouse->position().toPoint());
        // With a band of 30, a press at window y 29 drags, and one at y 30 goes on to the widget.
        if (inWindow.y() < 0 || inWindow.y() >= captionHeight_) {
            return false;
        }
        QWindow* handle = window_.windowHandle();
        // The platform's own move is tried first; when it starts, the press is consumed and the
        // moves need nothing from here.
        if (handle != nullptr && handle->startSystemMove()) {
            return true;
        }
        // Otherwise the drag is done by hand. A press at global (500, 310) with the frame at (400,
        // 300) keeps the offset (100, 10); a move to (620, 330) then places the window at (520,
        // 320).
        dragSource_ = widget;
        dragOffset_ = global - window_.frameGeometry().topLeft();
        return true;
    }
    // Moves and releases belong to the widget that took the press; with no drag in progress
    // dragSource_ is null and they pass on.
    if (widget != dragSource_) {
        return false;
    }
    if (event->type() == QEvent::MouseMove) {
        window_.move(global - dragOffset_);
    } else {
        // The release ends the drag and is consumed like the moves.
        dragSource_ = nullptr;
    }
    return true;
}

}  // namespace tarnelo
