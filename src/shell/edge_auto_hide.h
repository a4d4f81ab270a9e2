#pragma once
// Edge auto-hide: while 选择框_靠边自动隐藏 is ticked, the window tucks itself away at the
// top, left or right screen edge as soon as the pointer leaves it, leaving at most one
// pixel row or column on the screen, and comes back when the pointer touches that edge.
// 时钟4 runs the check every 100 ms. Nothing of this is saved.

#include <QObject>
#include <QPoint>
#include <functional>

class QCheckBox;
class QTimer;
class QWidget;

namespace tarnelo {

struct MainWindowUi;

inline constexpr int kEdgeHideTickMs = 100;
// A top of -1001 marks a window parked at the top edge (the tray menu tests for it).
inline constexpr int kParkedTop = -1001;
// Height of the band below the window's top in which the pointer brings a parked window
// back: for a window parked at the top it is the screen's two top pixel rows.
inline constexpr int kRevealBandHeight = 1002;
// Where unticking the box, and the tray menu's "打开主面板", put the window.
inline constexpr int kFreeLeft = 200;
inline constexpr int kFreeTop = 20;

// The window's outer rectangle in screen pixels.
struct EdgeWindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct EdgeTickResult {
    int left = 0;
    int top = 0;
    bool staysOnTop = false;  // switch always-on-top on: the window was parked at the top
};

// One tick of the edge auto-hide with the box ticked. When the pointer is outside the
// window (edges count as inside) it is parked, in this order: top (T ≤ 0 → T = -1001,
// on top), left (L ≤ 0 → L = 1 - W), right (L + W ≥ SW → L = SW - 1). Then, when the
// pointer is within the reveal band (L ≤ x ≤ L + W, T ≤ y ≤ T + 1002, measured on the
// possibly parked window), a parked window comes back: T = -1001 → 0, L = 1 - W → 0,
// L = SW - 1 → SW - W. The band is as wide as the window, so a window parked at the left
// comes back when the pointer touches x = 0 or 1 whatever its width.
EdgeTickResult edgeAutoHideTick(EdgeWindowRect window, int screenWidth, QPoint pointer);

// The desktop around the window; tests replace it.
struct EdgeDesktop {
    std::function<QPoint()> pointer;   // QCursor::pos() when empty
    std::function<int()> screenWidth;  // width of the primary screen when empty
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

public slots:
    // The box has already changed its state when this runs. Ticked: always-on-top on,
    // the window at (200, 0), 时钟4 running. Unticked: 时钟4 stopped, the window at
    // (200, 20), always-on-top off.
    void boxClicked();
    // 时钟4: with the box unticked only always-on-top goes off; otherwise one
    // edgeAutoHideTick on the window's current place.
    void tick();

private:
    // Ticked: always-on-top on, the window at the top edge at `leftWhenTicked`, 时钟4
    // running. Unticked: 时钟4 stopped, the window at (200, 20), always-on-top off.
    void applyBoxState(int leftWhenTicked);
    void moveWindow(int left, int top);

    QWidget& window_;
    QCheckBox* box_;
    QTimer* timer_;
    EdgeDesktop desktop_;
};

}  // namespace tarnelo
