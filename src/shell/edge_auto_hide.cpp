/*
 * Tucks the window away at a screen edge and brings it back, split into a pure tick function and
 * an object that drives it. edgeAutoHideTick takes the window's rectangle, the screen width and
 * the pointer and returns the new place; EdgeAutoHide feeds it from 时钟4 every tick, applies the
 * result and switches always-on-top. The check box decides whether the timer runs; its click
 * handler and the start-up state share applyBoxState, differing only in the left coordinate used
 * when ticked.
 */
#include "shell/edge_auto_hide.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "shell/main_window_ui.h"
#include "shell/window_stays_on_top.h"

namespace tarnelo {

namespace {

bool within(int value, int low, int high) {
    return low <= value && value <= high;
}

}  // namespace

EdgeTickResult edgeAutoHideTick(EdgeWindowRect window, int screenWidth, QPoint pointer) {
    // Starts from the current place, so with the pointer inside the window nothing moves.
    EdgeTickResult result{window.left, window.top, false};
    const int width = window.width;
    const bool inside = within(pointer.x(), window.left, window.left + width) &&
                        within(pointer.y(), window.top, window.top + window.height);
    if (!inside) {
        if (result.top <= 0) {
            result.top = kParkedTop;
            result.staysOnTop = true;
        }
        if (result.left <= 0) {
            // One column stays: with width 400 the left becomes -399, and the window's last column
            // sits at x 0.
            result.left = 1 - width;
        }
        if (result.left + width >= screenWidth) {
            // The window's first column stays on screen at x SW - 1.
            result.left = screenWidth - 1;
        }
    }
    // Measured on the parked place: a window parked at top -1001 has the band from y -1001 to 1,
    // the screen's two top rows.
    const bool inBand = within(pointer.x(), result.left, result.left + width) &&
                        within(pointer.y(), result.top, result.top + kRevealBandHeight);
    if (inBand) {
        // Exact equality, so only a window at one of the parked places is brought back.
        if (result.top == kParkedTop) {
            result.top = 0;
        }
        if (result.left == 1 - width) {
            result.left = 0;
        }
        if (result.left == screenWidth - 1) {
            result.left = screenWidth - width;
        }
    }
    return result;
}

EdgeAutoHide::EdgeAutoHide(QWidget& window, const MainWindowUi& ui, EdgeDesktop desktop,
                           QObject* parent)
    : QObject(parent),
      window_(window),
      box_(ui.edgeHideBox),
      timer_(ui.edgeHideTimer),
      desktop_(std::move(desktop)) {
    if (!desktop_.pointer) {
        desktop_.pointer = [] { return QCursor::pos(); };
    }
    if (!desktop_.screenWidth) {
        desktop_.screenWidth = [] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            // Without a primary screen the width is 0, and every window with a left of 0 or more
            // counts as reaching the right edge.
            return screen != nullptr ? screen->geometry().width() : 0;
        };
    }
    connect(box_, &QCheckBox::clicked, this, &EdgeAutoHide::boxClicked);
    connect(timer_, &QTimer::timeout, this, &EdgeAutoHide::tick);
}

void EdgeAutoHide::applyStartState() {
    // Keeps the window's current left and only pulls it to the top.
    applyBoxState(window_.frameGeometry().left());
}

void EdgeAutoHide::boxClicked() {
    applyBoxState(kFreeLeft);
}

void EdgeAutoHide::applyBoxState(int leftWhenTicked) {
    if (box_->isChecked()) {
        setStaysOnTop(window_, true);
        moveWindow(leftWhenTicked, 0);
        timer_->start(kEdgeHideTickMs);
    } else {
        timer_->stop();
        moveWindow(kFreeLeft, kFreeTop);
        setStaysOnTop(window_, false);
    }
}

void EdgeAutoHide::tick() {
    // A tick still queued after the box was unticked does nothing but drop always-on-top.
    if (!box_->isChecked()) {
        setStaysOnTop(window_, false);
        return;
    }
    const QRect frame = window_.frameGeometry();
    const EdgeTickResult result =
        edgeAutoHideTick({frame.left(), frame.top(), frame.width(), frame.height()},
                         desktop_.screenWidth(), desktop_.pointer());
    // The tick only switches always-on-top on; it goes off only through an unticked box.
    if (result.staysOnTop) {
        setStaysOnTop(window_, true);
    }
    moveWindow(result.left, result.top);
}

void EdgeAutoHide::moveWindow(int left, int top) {
    // A move to the same place would still go to the window system on every tick.
    if (window_.frameGeometry().topLeft() != QPoint(left, top)) {
        window_.move(left, top);
    }
}

}  // namespace tarnelo
