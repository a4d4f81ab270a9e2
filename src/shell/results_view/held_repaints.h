#pragma once
// HeldRepaints: while it lives, the widgets given to it are not asked to repaint; when it
// ends, each is repainted only if what it shows (its "look", read before and after) has
// changed. For Qt code that repaints a widget on every call whether or not anything
// changed, such as a scroll area re-stacking its scroll bars on every layout.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QHeaderView;
class QScrollBar;

namespace tarnelo {

// Numbers that together decide how a widget looks.
using WidgetLook = std::vector<int>;

// Place, size and visibility.
WidgetLook frameLook(const QWidget& widget);
// The frame look, plus range, page step and value (the single step does not show).
WidgetLook scrollBarLook(const QScrollBar& bar);
// The frame look, plus the number of sections and where they lie.
WidgetLook headerLook(const QHeaderView& header);

class HeldRepaints {
public:
    HeldRepaints() = default;
    HeldRepaints(const HeldRepaints&) = delete;
    HeldRepaints& operator=(const HeldRepaints&) = delete;
    ~HeldRepaints();

    // Holds back the repaints of `widget` from now on; `look` is read now and at the end.
    // A widget whose updates are already off is left alone.
    void hold(QWidget* widget, std::function<WidgetLook()> look);

private:
    struct Held {
        QPointer<QWidget> widget;
        std::function<WidgetLook()> look;
        WidgetLook before;
    };
    std::vector<Held> held_;
};

}  // namespace tarnelo
