/*
 * Switches always-on-top, sending the flag to the native window while the widget is shown.
 */
#include "shell/widgets/window_stays_on_top.h"

#include <QWidget>
#include <QWindow>

namespace tarnelo {

bool staysOnTop(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void setStaysOnTop(QWidget& window, bool on) {
    if (staysOnTop(window) == on) {
        return;
    }
    QWindow* handle = window.windowHandle();
    // Without a native window or while hidden, setWindowFlag has nothing on screen to flash.
    if (handle == nullptr || !window.isVisible()) {
        window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags);  // keeps QWidget's view of the flags in step
    handle->setFlags(flags);
}

}  // namespace tarnelo
