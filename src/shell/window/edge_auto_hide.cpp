#include "shell/window/edge_auto_hide.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "shell/widgets/window_placement.h"
#include "shell/widgets/window_stays_on_top.h"
#include "shell/window/main_window_ui.h"

namespace tarnelo {

namespace {

// How close to a tucked edge the pointer must come: the screen's outermost two pixels.
constexpr int kRevealDepth = 2;

bool within(int value, int low, int high) {
    return low <= value && value <= high;
}

bool contains(QRect rect, QPoint point) {
    // The frame's right and bottom edges count as inside.
    return within(point.x(), rect.left(), rect.left() + rect.width()) &&
           within(point.y(), rect.top(), rect.top() + rect.height());
}

}  // namespace

bool dialogOrMenuOpen() {
    if (QApplication::activePopupWidget() != nullptr ||
        QApplication::activeModalWidget() != nullptr) {
        return true;
    }
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qobject_cast<const QDialog*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

QRect screenOfFrame(const QRect& frame, const std::vector<QRect>& screens) {
    QRect best;
    long long bestArea = 0;
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(frame);
        const long long area = static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (bestArea > 0) {
        return best;
    }
    // Wholly off every screen: the one nearest to its centre.
    long long nearest = -1;
    for (const QRect& screen : screens) {
        const QPoint centre = frame.center();
        const int dx = std::max({screen.left() - centre.x(), 0, centre.x() - screen.right()});
        const int dy = std::max({screen.top() - centre.y(), 0, centre.y() - screen.bottom()});
        const long long distance =
            static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
        if (nearest < 0 || distance < nearest) {
            best = screen;
            nearest = distance;
        }
    }
    return best;
}

namespace {

// Where a window of `size` rests tucked at `edges` of `screen`: a strip in sight.
QPoint tuckedPlace(TuckedEdges edges, QPoint shownPlace, QSize size, const QRect& screen) {
    return QPoint(edges.left    ? screen.left() + kTuckedStrip - size.width()
                  : edges.right ? screen.right() + 1 - kTuckedStrip
                                : shownPlace.x(),
                  edges.top ? screen.top() + kTuckedStrip - size.height() : shownPlace.y());
}

// An edge of `screen` is an outer edge of the desktop where the window would rest tucked
// there on no other screen: otherwise it would only move onto the neighbour.
bool outerEdge(TuckedEdges edge, const QRect& frame, const QRect& screen,
               const std::vector<QRect>& screens) {
    const QRect tucked(tuckedPlace(edge, frame.topLeft(), frame.size(), screen), frame.size());
    return std::none_of(screens.begin(), screens.end(), [&](const QRect& other) {
        return other != screen && other.intersects(tucked);
    });
}

}  // namespace

EdgeHideTickResult edgeHideTick(const EdgeHideState& state, const EdgeHideTickInput& input) {
    EdgeHideTickResult result{state, input.frame.topLeft(), false};
    const QRect& frame = input.frame;
    const QPoint pointer = input.pointer;

    if (state.tucked.any()) {
        const QRect& screen = state.screen;
        const QRect shown(state.shownPlace, frame.size());
        const bool atTop = state.tucked.top && pointer.y() < screen.top() + kRevealDepth &&
                           within(pointer.x(), shown.left(), shown.left() + shown.width());
        const bool atLeft = state.tucked.left && pointer.x() < screen.left() + kRevealDepth &&
                            within(pointer.y(), shown.top(), shown.top() + shown.height());
        const bool atRight = state.tucked.right && pointer.x() > screen.right() - kRevealDepth &&
                             within(pointer.y(), shown.top(), shown.top() + shown.height());
        if (atTop || atLeft || atRight) {
            result.state = EdgeHideState{};
            result.place = state.shownPlace;
        } else {
            result.place = tuckedPlace(state.tucked, state.shownPlace, frame.size(), screen);
        }
        return result;
    }

    if (contains(frame, pointer)) {
        result.state.armed = true;
        return result;
    }
    if (input.overOwnWindow) {
        // In our reminder or tip: the window waits for the pointer to come back first.
        result.state.armed = false;
        return result;
    }
    if (!state.armed || input.blocked) {
        return result;
    }
    const QRect screen = screenOfFrame(frame, input.screens);
    if (screen.isEmpty()) {
        return result;
    }
    // One edge, the top first, and only an outer edge of the desktop. A window at the top
    // is wholly above the screen already; sending it sideways as well would only change
    // which corner of it a window manager that keeps part of every window in sight shows.
    TuckedEdges edges;
    edges.top = frame.top() <= screen.top() &&
                outerEdge(TuckedEdges{true, false, false}, frame, screen, input.screens);
    edges.left = !edges.top && frame.left() <= screen.left() &&
                 outerEdge(TuckedEdges{false, true, false}, frame, screen, input.screens);
    edges.right = !edges.top && !edges.left && frame.right() >= screen.right() &&
                  outerEdge(TuckedEdges{false, false, true}, frame, screen, input.screens);
    if (!edges.any()) {
        return result;
    }
    // It comes back flush with the edge it was tucked at.
    QPoint shownPlace = frame.topLeft();
    if (edges.top) {
        shownPlace.setY(screen.top());
    }
    if (edges.left) {
        shownPlace.setX(screen.left());
    }
    if (edges.right) {
        shownPlace.setX(screen.right() + 1 - frame.width());
    }
    result.state = EdgeHideState{edges, shownPlace, screen, false};
    result.place = tuckedPlace(edges, frame.topLeft(), frame.size(), screen);
    result.staysOnTop = edges.top;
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
    if (!desktop_.ownWindowOpen) {
        desktop_.ownWindowOpen = [] { return dialogOrMenuOpen(); };
    }
    if (!desktop_.ownWindowAt) {
        desktop_.ownWindowAt = [this](QPoint point) {
            const QWidget* top = QApplication::topLevelAt(point);
            return top != nullptr && top != &window_ && top->isVisible();
        };
    }
    connect(box_, &QCheckBox::clicked, this, &EdgeAutoHide::boxClicked);
    connect(timer_, &QTimer::timeout, this, &EdgeAutoHide::tick);
    window_.installEventFilter(this);
}

std::vector<QRect> EdgeAutoHide::screens() const {
    if (desktop_.screens) {
        return desktop_.screens();
    }
    std::vector<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens()) {
        geometries.push_back(screen->geometry());
    }
    return geometries;
}

void EdgeAutoHide::applyStartState() {
    applyBoxState(window_.frameGeometry().left());
}

void EdgeAutoHide::boxClicked() {
    applyBoxState(kFreeLeft);
}

void EdgeAutoHide::windowBroughtBack() {
    state_ = EdgeHideState{};
}

void EdgeAutoHide::applyBoxState(int leftWhenTicked) {
    state_ = EdgeHideState{};
    if (box_->isChecked()) {
        setStaysOnTop(window_, true);
        fitWindowOnScreen(window_, QPoint(leftWhenTicked, 0));
        timer_->start(kEdgeHideTickMs);
    } else {
        timer_->stop();
        fitWindowOnScreen(window_, QPoint(kFreeLeft, kFreeTop));
        setStaysOnTop(window_, false);
    }
}

void EdgeAutoHide::tick() {
    if (!box_->isChecked()) {
        setStaysOnTop(window_, false);
        return;
    }
    if (!window_.isVisible()) {
        return;  // hidden to the tray: nothing to tuck or bring back
    }
    if ((window_.windowState() &
         (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0) {
        return;  // the window manager places it; it fills the screen or is an icon
    }
    EdgeHideTickInput input{window_.frameGeometry(), screens(), desktop_.pointer(), false, false};
    // Only outside the window can the pointer be over another window of ours.
    if (!state_.tucked.any() && !input.frame.contains(input.pointer)) {
        input.overOwnWindow = desktop_.ownWindowAt(input.pointer);
    }
    EdgeHideTickResult result = edgeHideTick(state_, input);
    // An open dialog or menu only keeps the window from being tucked away: asked only then,
    // not ten times a second.
    if (!state_.tucked.any() && result.state.tucked.any()) {
        input.blocked = desktop_.ownWindowOpen();
        if (input.blocked) {
            result = edgeHideTick(state_, input);
        }
    }
    const bool justTucked = !state_.tucked.any() && result.state.tucked.any();
    const bool stillTucked = state_.tucked.any() && result.state.tucked.any();
    state_ = result.state;
    if (result.staysOnTop) {
        setStaysOnTop(window_, true);
    }
    // While it stays tucked it is not moved again: a window manager may have kept it
    // elsewhere than where it was sent, and that is fine.
    if (!stillTucked) {
        moveWindow(result.place);
    }
    if (justTucked) {
        emit tuckedAway();
    }
}

bool EdgeAutoHide::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Show:
                // Shown again (from the tray): in sight until the pointer has been inside.
                state_ = EdgeHideState{};
                break;
            case QEvent::WindowStateChange:
            case QEvent::Resize:
                // Maximised, restored or resized: it waits for the pointer again. Restored with
                // a click on the caption's button, the pointer is outside the smaller window at
                // once, and the window manager reports the new size only after the new state,
                // so a tick in between still finds the pointer inside the old, larger frame.
                state_.armed = false;
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EdgeAutoHide::moveWindow(QPoint place) {
    // A move to the same place would still go to the window system on every tick.
    if (window_.frameGeometry().topLeft() != place) {
        window_.move(place);
    }
}

}  // namespace tarnelo
