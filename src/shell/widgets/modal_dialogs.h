#pragma once
// Every modal dialog of the program runs inside a ModalScope. A dialog's exec() spins its
// own event loop on top of the code that opened it, and that code still holds pointers into
// the window; so ending the program while a dialog is open must first close the dialogs and
// wait until the last one has returned before the window is deleted.

#include <QPointer>
#include <QWidget>

namespace tarnelo {

class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // False while the program is ending: the dialog is not to be shown at all, and the
    // caller goes on as if it had been cancelled.
    static bool dialogAllowed();
    // How many of our modal dialogs are running, nested or not.
    static int openCount();
};

// Deletes `window` (later, from the event loop) once no modal dialog of ours is running;
// open ones are closed first, as if cancelled. No new dialog opens in the meantime.
void deleteWhenDialogsClosed(QWidget* window);

}  // namespace tarnelo
