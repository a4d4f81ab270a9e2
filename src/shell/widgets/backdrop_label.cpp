#include "shell/widgets/backdrop_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tarnelo {

namespace {

// The widgets stacked above `label` (later siblings of it or of one of its parents) that
// cover part of it, shown or not.
QList<QWidget*> widgetsAbove(const QWidget& label) {
    QList<QWidget*> above;
    const QWidget* host = label.window();
    const QRect area(label.mapTo(host, QPoint(0, 0)), label.size());
    for (const QWidget* level = &label; level != host && level->parentWidget() != nullptr;
         level = level->parentWidget()) {
        const QObjectList& siblings = level->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i < siblings.size();
             ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings.at(i));
            if (sibling != nullptr && !sibling->isWindow() &&
                QRect(sibling->mapTo(host, QPoint(0, 0)), sibling->size()).intersects(area)) {
                above.push_back(sibling);
            }
        }
    }
    return above;
}

}  // namespace

void BackdropLabel::holdBackdrop() {
    if (held_) {
        return;
    }
    held_ = true;
    watchedWindow_ = window();
    if (watchedWindow_ != this) {
        watchedWindow_->installEventFilter(this);
    }
    retakeBackdrop();
}

void BackdropLabel::releaseBackdrop() {
    if (!held_) {
        return;
    }
    held_ = false;
    if (watchedWindow_ != nullptr && watchedWindow_ != this) {
        watchedWindow_->removeEventFilter(this);
    }
    watchedWindow_ = nullptr;
    watchAbove({});
    dropBackdrop();
}

void BackdropLabel::watchAbove(const QList<QWidget*>& widgets) {
    for (QWidget* widget : std::as_const(above_)) {
        if (widget != nullptr) {
            widget->removeEventFilter(this);
        }
    }
    above_.clear();
    for (QWidget* widget : widgets) {
        widget->installEventFilter(this);
        above_.push_back(widget);
    }
}

void BackdropLabel::retakeBackdrop() {
    if (!held_) {
        return;
    }
    // See-through until then; taken once whatever changed has settled (a window's
    // children are placed after its resize event, a page's labels shown with it).
    dropBackdrop();
    if (takePending_) {
        return;
    }
    takePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            takePending_ = false;
            takeBackdrop();
        },
        Qt::QueuedConnection);
}

void BackdropLabel::dropBackdrop() {
    if (backdrop_.isNull()) {
        return;
    }
    backdrop_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();  // the window paints behind it again
}

void BackdropLabel::takeBackdrop() {
    QWidget* host = window();
    if (!held_ || !isVisible() || host == this || size().isEmpty()) {
        return;
    }
    // A widget over the label is in the picture: shown, hidden, moved or resized, it
    // changes what lies behind.
    watchAbove(widgetsAbove(*this));
    // Drawn by the window with this label see-through and empty.
    backdrop_ = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    taking_ = true;
    const QPixmap picture = host->grab(QRect(mapTo(host, QPoint(0, 0)), size()));
    taking_ = false;
    if (takePending_) {
        return;  // the drawing itself sent on events that change the picture: taken again
    }
    backdrop_ = picture;
    setAttribute(Qt::WA_OpaquePaintEvent, !backdrop_.isNull());
}

void BackdropLabel::paintEvent(QPaintEvent* event) {
    if (taking_) {
        return;
    }
    if (!backdrop_.isNull()) {
        QPainter painter(this);
        const QRect area = event->rect();
        const qreal ratio = backdrop_.devicePixelRatio();
        painter.drawPixmap(area, backdrop_,
                           QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
    }
    QLabel::paintEvent(event);
}

void BackdropLabel::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    retakeBackdrop();
}

void BackdropLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    retakeBackdrop();
}

void BackdropLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    retakeBackdrop();
}

void BackdropLabel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    dropBackdrop();
}

bool BackdropLabel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == watchedWindow_ && type == QEvent::Resize) {
        retakeBackdrop();
    } else if (watched != watchedWindow_ && (type == QEvent::Show || type == QEvent::Hide ||
                                             type == QEvent::Move || type == QEvent::Resize)) {
        retakeBackdrop();  // a widget over the label
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace tarnelo
