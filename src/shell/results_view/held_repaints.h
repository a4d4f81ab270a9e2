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
// Repaints what differs between two looks of a widget (both read from it).
using LookRepaint =
    std::function<void(QWidget&, const WidgetLook& before, const WidgetLook& after)>;

// Place, size and visibility.
WidgetLook frameLook(const QWidget& widget);
// The frame look, plus range, page step and value (the single step does not show), and
// where the style puts the slider.
WidgetLook scrollBarLook(const QScrollBar& bar);
// For two looks of a scroll bar of the same place and size, both with something to
// scroll: repaints the slider's old and new places, all that changes then (the groove is
// the same all along); anything else repaints the whole bar. A bar's slider moves
// on every batch of rows while the bar is as tall as the list, and a repaint that tall
// costs much more than the few rows of the slider (Qt hands fills over about a hundred
// pixel rows high to helper threads and waits for them).
void repaintScrollBarChange(QWidget& bar, const WidgetLook& before, const WidgetLook& after);
// The frame look, plus the number of sections and where they lie.
WidgetLook headerLook(const QHeaderView& header);

class HeldRepaints {
public:
    HeldRepaints() = default;
    HeldRepaints(const HeldRepaints&) = delete;
    HeldRepaints& operator=(const HeldRepaints&) = delete;
    ~HeldRepaints();

    // Holds back the repaints of `widget` from now on; `look` is read now and at the end,
    // and if they differ `repaint` is called, by default repainting the whole widget.
    // A widget whose updates are already off is left alone.
    void hold(QWidget* widget, std::function<WidgetLook()> look, LookRepaint repaint = {});

private:
    struct Held {
        QPointer<QWidget> widget;
        std::function<WidgetLook()> look;
        WidgetLook before;
        LookRepaint repaint;
    };
    std::vector<Held> held_;
};

}  // namespace tarnelo
