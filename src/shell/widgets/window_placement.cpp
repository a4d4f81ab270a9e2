/*
 * Applies the placement rules to a real window: decorationOf measures the frame's margins around
 * the inner area, minimumClientSize and clampedFramePosition turn them into a minimum size and a
 * frame position, and fitWindowOnScreen applies them in order. It sets the minimum, then resizes,
 * then moves, because the frame size used for clamping is built from the new inner size.
 */
#include "shell/widgets/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tarnelo {

namespace {

// Room for a title bar while the window manager has not yet told us its frame.
constexpr QMargins kAssumedDecoration{0, 30, 0, 0};

QMargins decorationOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    // Equal rectangles mean no frame has been reported yet, or there is none.
    if (frame == inner) {
        // A frameless window (the skinned main window draws its own caption) gets none.
        const bool framed = !window.windowFlags().testFlag(Qt::FramelessWindowHint) &&
                            QGuiApplication::platformName() != QLatin1String("offscreen");
        return framed ? kAssumedDecoration : QMargins();
    }
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

}  // namespace

QPoint clampedFramePosition(QPoint wanted, QSize frameSize, QRect available) {
    // Example: area 0..1919 wide and a frame 1233 wide gives maxLeft 687, so a wanted x of 800
    // becomes 687; a frame 2000 wide gives max(0, -80) = 0, which keeps clamp's upper bound at or
    // above its lower one.
    const int maxLeft = std::max(available.left(), available.right() + 1 - frameSize.width());
    const int maxTop = std::max(available.top(), available.bottom() + 1 - frameSize.height());
    return {std::clamp(wanted.x(), available.left(), maxLeft),
            std::clamp(wanted.y(), available.top(), maxTop)};
}

QSize minimumClientSize(QSize design, QRect available, QMargins decoration) {
    const QSize room = available.size().shrunkBy(decoration);
    // The 1×1 floor keeps the minimum positive when the decoration is larger than the area.
    return design.boundedTo(room).expandedTo(QSize(1, 1));
}

void fitWindowOnScreen(QWidget& window, QPoint wantedFrameTopLeft) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all there is no area to clamp into, so the position is used as given.
    if (screen == nullptr) {
        window.move(wantedFrameTopLeft);
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins decoration = decorationOf(window);
    const QSize minimum = minimumClientSize(kDesignClientSize, available, decoration);
    window.setMinimumSize(minimum);
    const QSize room = available.size().shrunkBy(decoration);
    const QSize inner = window.size().boundedTo(room).expandedTo(minimum);
    if (inner != window.size()) {
        window.resize(inner);
    }
    const QSize frameSize = inner.grownBy(decoration);
    const QPoint place = clampedFramePosition(wantedFrameTopLeft, frameSize, available);
    if (window.frameGeometry().topLeft() != place) {
        window.move(place);
    }
}

}  // namespace tarnelo
