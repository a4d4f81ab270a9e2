#include "shell/window/window_stacking.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace tarnelo {

WindowStacking::WindowStacking(QWidget& mainWindow, QWidget& reminder)
    : QObject(&mainWindow), mainWindow_(&mainWindow), reminder_(&reminder) {
    // Dialogs are created anywhere (static QFileDialog and QColorDialog functions included),
    // so they are caught application-wide as they are shown.
    qApp->installEventFilter(this);
}

WindowStacking::~WindowStacking() {
    qApp->removeEventFilter(this);
}

void WindowStacking::raiseReminder() {
    if (reminder_ != nullptr && reminder_->isVisible()) {
        reminder_->raise();
    }
}

bool WindowStacking::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == reminder_ && type == QEvent::Show && mainWindow_ != nullptr &&
        mainWindow_->windowHandle() != nullptr && reminder_->windowHandle() != nullptr) {
        // A window manager keeps a window above the one it is transient for, also when both
        // are always on top and the main window is clicked to the front.
        reminder_->windowHandle()->setTransientParent(mainWindow_->windowHandle());
    } else if (watched == mainWindow_ && (type == QEvent::WindowActivate || type == QEvent::Show)) {
        // The main window came to the front (or went always-on-top): the reminder goes back
        // above it.
        raiseReminder();
    } else if (type == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ownWindow = widget != nullptr && widget->isWindow() && widget != reminder_ &&
                               (qobject_cast<QDialog*>(widget) != nullptr ||
                                (mainWindow_ != nullptr && widget->parentWidget() == mainWindow_));
        if (ownWindow && widget->windowHandle() != nullptr) {
            // The reminder, and often the main window, are always on top; a dialog or the
            // filter window must be too, to open above them.
            QWindow* handle = widget->windowHandle();
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
            widget->raise();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnelo
