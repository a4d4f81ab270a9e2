#pragma once
// Switching a top-level window's always-on-top state.

class QWidget;

namespace tarnelo {

// Switches always-on-top on or off. Nothing happens when the window is already in that
// state, so callers may ask on every timer tick. A visible window keeps its native window:
// the flag goes to the platform window directly instead of through QWidget::setWindowFlag,
// which would hide and re-show (and so flash) the window.
void setStaysOnTop(QWidget& window, bool on);

bool staysOnTop(const QWidget& window);

}  // namespace tarnelo
