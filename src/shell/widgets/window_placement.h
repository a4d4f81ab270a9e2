#pragma once
// Where the main window may stand and how small it may get: it is never placed partly off
// the screen's available area, and its minimum size is its designed size, or the
// available area where that is smaller. The rules are plain geometry; fitWindowOnScreen
// applies them to a window.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarnelo {

// The window's inner size as designed (controls at their design places).
inline constexpr QSize kDesignClientSize{1233, 750};
// The top a window tucked away is moved to at the top edge (the tray menu tests for it).
inline constexpr int kParkedTop = -1001;
// Where unticking the box, and the tray menu's "打开主面板", put the window (kept on screen).
inline constexpr int kFreeLeft = 200;
inline constexpr int kFreeTop = 20;

// The top-left corner that keeps a frame of `frameSize`, wanted at `wanted`, inside
// `available`. A frame larger than the area is put at the area's top-left corner.
QPoint clampedFramePosition(QPoint wanted, QSize frameSize, QRect available);

// The smallest inner size: the designed one, or what the area leaves beside the frame's
// decoration where that is smaller.
QSize minimumClientSize(QSize design, QRect available, QMargins decoration);

// Sets the window's minimum size, shrinks it where it is larger than the available area
// of its screen and moves its frame to `wantedFrameTopLeft`, clamped into that area.
// Before a window manager has framed the window, room for a title bar is kept.
void fitWindowOnScreen(QWidget& window, QPoint wantedFrameTopLeft);

}  // namespace tarnelo
