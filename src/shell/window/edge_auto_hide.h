#pragma once
// Edge auto-hide: while 选择框_靠边自动隐藏 is ticked, the window tucks itself away at the
// top, left or right screen edge once the pointer, after having been inside the window
// since it was last shown, leaves it, and comes back when the pointer touches the edge
// where it is tucked. It never tucks away while one of our dialogs, windows or menus is
// open. Whether and where it is tucked is kept here, not read back from the window's
// coordinates: a window manager may keep a window elsewhere than where it was moved.
// 时钟4 runs the check every 100 ms.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <vector>

#include "shell/widgets/window_placement.h"

class QCheckBox;
class QTimer;
class QWidget;

namespace tarnelo {

struct MainWindowUi;

inline constexpr int kEdgeHideTickMs = 100;

// The edges a window is tucked at. A tick tucks at one; revealing accepts any of them.
struct TuckedEdges {
    bool top = false;
    bool left = false;
    bool right = false;
    bool any() const { return top || left || right; }
    bool operator==(const TuckedEdges&) const = default;
};

// What the controller knows between two ticks.
struct EdgeHideState {
    TuckedEdges tucked;
    QPoint shownPlace;   // frame top-left when it comes back (valid while tucked)
    QRect screen;        // the screen it was tucked on (valid while tucked)
    bool armed = false;  // the pointer has been inside since the window was last shown
};

// How much of a tucked window stays in sight at its edge, with or without a window manager.
inline constexpr int kTuckedStrip = 3;

struct EdgeHideTickInput {
    QRect frame;                 // the window's outer rectangle as the window system reports it
    std::vector<QRect> screens;  // every screen of the desktop
    QPoint pointer;
    bool blocked = false;  // a dialog, window or menu of ours is open
    // The pointer is over another window of ours (the reminder, the history tip): that is
    // not leaving the window for elsewhere.
    bool overOwnWindow = false;
};

struct EdgeHideTickResult {
    EdgeHideState state;
    QPoint place;             // where the window's frame should be
    bool staysOnTop = false;  // switch always-on-top on: the window was tucked at the top
};

// One tick. Shown: the pointer inside the frame (edges count) arms the state, the pointer
// over another window of ours disarms it; an armed, unblocked window with the pointer
// elsewhere tucks at the first edge of its screen (the one it overlaps most) that its frame
// touches or crosses and that is an outer edge of the whole desktop there (tucked there,
// the window would lie on no other screen), in this order: top, left, right. It is moved
// off that screen all but a strip of kTuckedStrip pixels; at the top it is also kept on
// top, its left unchanged. A window flush with the top and a side tucks at the top only.
// Tucked: the pointer within two pixels of the tucked edge of that screen, across the span
// the window had when shown, brings it back flush with that edge and disarms it until the
// pointer is inside again.
EdgeHideTickResult edgeHideTick(const EdgeHideState& state, const EdgeHideTickInput& input);

// The screen a frame is on: the one it overlaps most, else the nearest; empty without any.
QRect screenOfFrame(const QRect& frame, const std::vector<QRect>& screens);

// A menu, a modal dialog or any other dialog of ours is open. (Not every visible top-level
// window counts: the tray icon and its balloons are windows too on some desktops.)
bool dialogOrMenuOpen();

// The desktop around the window; tests replace it.
struct EdgeDesktop {
    std::function<QPoint()> pointer;  // QCursor::pos() when empty
    // The geometries of every screen; QGuiApplication::screens() when empty.
    std::function<std::vector<QRect>()> screens;
    // Whether the point lies over another visible window of ours; when empty, any
    // top-level widget of ours there other than the main window counts.
    std::function<bool(QPoint)> ownWindowAt;
    // Whether one of our dialogs, windows or menus is open; when empty, a popup menu or a
    // visible dialog counts (the window adds its filter window and history tip).
    std::function<bool()> ownWindowOpen;
};

// Owns the behaviour on the window: the tick box's handler, 时钟4's tick and the start-up
// state. The window and its controls outlive this object.
class EdgeAutoHide : public QObject {
    Q_OBJECT

public:
    EdgeAutoHide(QWidget& window, const MainWindowUi& ui, EdgeDesktop desktop = {},
                 QObject* parent = nullptr);

    // Start-up. Ticked: always-on-top on, top 0 (left unchanged), 时钟4 running.
    // Unticked: 时钟4 stopped, the window at (200, 20), always-on-top off.
    void applyStartState();

    const EdgeHideState& state() const { return state_; }

public slots:
    // The box has already changed its state when this runs. Ticked: always-on-top on,
    // the window at (200, 0), 时钟4 running. Unticked: 时钟4 stopped, the window at
    // (200, 20), always-on-top off.
    void boxClicked();
    // 时钟4: with the box unticked only always-on-top goes off; otherwise one edgeHideTick,
    // except while the window is hidden, maximised, full-screen or minimised.
    void tick();
    // The window was put in sight by other means (the tray menu): it is no longer tucked
    // and waits for the pointer again.
    void windowBroughtBack();

signals:
    // The window has just been tucked away (not sent each tick while it stays tucked).
    void tuckedAway();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ticked: always-on-top on, the window at the top edge at `leftWhenTicked`, 时钟4
    // running. Unticked: 时钟4 stopped, the window at (200, 20), always-on-top off.
    void applyBoxState(int leftWhenTicked);
    void moveWindow(QPoint place);
    std::vector<QRect> screens() const;

    QWidget& window_;
    QCheckBox* box_;
    QTimer* timer_;
    EdgeDesktop desktop_;
    EdgeHideState state_;
};

}  // namespace tarnelo
