#include "shell/widgets/modal_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QList>
#include <utility>

namespace tarnelo {

namespace {

// Kept for the whole program, not per window: exec() nests its event loop on the one
// window thread's stack, so a dialog opened for any window holds up the code of every
// window beneath it, and a window may only go once the whole stack has unwound. The
// count therefore belongs to the thread's event loop stack, of which there is one.
int openDialogs = 0;
QList<QPointer<QWidget>> windowsToDelete;
// Windows asked to go, until they are gone: no dialog opens meanwhile.
QList<QPointer<QWidget>> endingWindows;

bool ending() {
    for (const QPointer<QWidget>& window : endingWindows) {
        if (window) {
            return true;
        }
    }
    return false;
}

void deletePendingWindows() {
    const QList<QPointer<QWidget>> windows = std::exchange(windowsToDelete, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window) {
            window->deleteLater();
        }
    }
}

void closeModalWidgets() {
    // Each top-level widget once: a dialog that refuses to close must not loop forever.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || !widget->isModal()) {
            continue;
        }
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->reject();
        } else {
            widget->close();
        }
    }
}

}  // namespace

ModalScope::ModalScope() {
    ++openDialogs;
}

ModalScope::~ModalScope() {
    // The dialog has returned to the code that opened it; when that was the last one, the
    // deletion is posted from the caller's own event loop level, so it happens after the
    // caller has finished, never inside it.
    if (--openDialogs == 0 && !windowsToDelete.isEmpty()) {
        deletePendingWindows();
    }
}

bool ModalScope::dialogAllowed() {
    return !ending();
}

int ModalScope::openCount() {
    return openDialogs;
}

void deleteWhenDialogsClosed(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    windowsToDelete.append(window);
    endingWindows.removeAll(nullptr);
    endingWindows.append(window);
    if (openDialogs == 0) {
        deletePendingWindows();
        return;
    }
    closeModalWidgets();
}

}  // namespace tarnelo
