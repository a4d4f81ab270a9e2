/*
 * Lets a caller hold back repaints of chosen widgets for the life of a HeldRepaints and repaint
 * afterwards only what changed. Each widget's "look" is a vector of ints, read once in hold and
 * once in the destructor; equal looks mean no repaint. frameLook gives six numbers; scrollBarLook
 * and headerLook append to them. repaintScrollBarChange uses the scroll bar layout to repaint only
 * the slider's old and new places.
 */
#include "shell/results_view/held_repaints.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace tarnelo {

namespace {

// Places in a scroll bar's look.
constexpr size_t kFrameLookSize = 6;
// Indices into scrollBarLook's vector: minimum at 6, maximum at 7, then page step and value,
// slider rect at 10 to 13, 14 numbers in all. They must match the order of the insert in
// scrollBarLook.
constexpr size_t kMinimumAt = kFrameLookSize;
constexpr size_t kMaximumAt = kFrameLookSize + 1;
constexpr size_t kSliderAt = kFrameLookSize + 4;
constexpr size_t kScrollBarLookSize = kSliderAt + 4;

QRect sliderRect(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    // No sub-control is pressed or hovered; the style is asked only where it would put the slider
    // for the bar's numbers.
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       &bar);
}

QRect sliderIn(const WidgetLook& look) {
    return {look[kSliderAt], look[kSliderAt + 1], look[kSliderAt + 2], look[kSliderAt + 3]};
}

// A bar with nothing to scroll draws no slider.
bool hasRange(const WidgetLook& look) {
    // Example: minimum 0 and maximum 0 give no range.
    return look[kMaximumAt] > look[kMinimumAt];
}

}  // namespace

WidgetLook frameLook(const QWidget& widget) {
    const QRect place = widget.geometry();
    return {place.x(),
            place.y(),
            place.width(),
            place.height(),
            widget.isVisible() ? 1 : 0,
            widget.isEnabled() ? 1 : 0};
}

WidgetLook scrollBarLook(const QScrollBar& bar) {
    WidgetLook look = frameLook(bar);
    const QRect slider = sliderRect(bar);
    look.insert(look.end(), {bar.minimum(), bar.maximum(), bar.pageStep(), bar.value(), slider.x(),
                             slider.y(), slider.width(), slider.height()});
    return look;
}

void repaintScrollBarChange(QWidget& bar, const WidgetLook& before, const WidgetLook& after) {
    // The size check keeps sliderIn from reading past looks that did not come from scrollBarLook;
    // the first six numbers also cover visibility and enabled state.
    const bool sameFrame =
        before.size() == kScrollBarLookSize && after.size() == kScrollBarLookSize &&
        std::equal(before.begin(), before.begin() + kFrameLookSize, after.begin());
    const QRect was = sameFrame ? sliderIn(before) : QRect();
    const QRect is = sameFrame ? sliderIn(after) : QRect();
    // Any mismatch, a bar without range, or an empty slider rect falls back to repainting the
    // whole bar.
    if (!sameFrame || !hasRange(before) || !hasRange(after) || was.isEmpty() || is.isEmpty()) {
        bar.update();
        return;
    }
    // A pixel around the slider for its outline.
    bar.update(was.united(is).adjusted(-1, -1, 1, 1));
}

WidgetLook headerLook(const QHeaderView& header) {
    WidgetLook look = frameLook(header);
    look.insert(look.end(), {header.count(), header.length(), header.offset()});
    return look;
}

void HeldRepaints::hold(QWidget* widget, std::function<WidgetLook()> look, LookRepaint repaint) {
    // A widget whose updates are already off is skipped, so the destructor never turns on updates
    // something else turned off; a second hold of the same widget is skipped the same way.
    if (widget == nullptr || widget->testAttribute(Qt::WA_UpdatesDisabled)) {
        return;
    }
    // The attribute, not setUpdatesEnabled(): turning updates back on that way repaints.
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    // The look is read after updates go off, so it matches the state the destructor compares
    // against.
    WidgetLook before = look();
    held_.push_back({widget, std::move(look), std::move(before), std::move(repaint)});
}

HeldRepaints::~HeldRepaints() {
    for (const Held& entry : held_) {
        // QPointer is null when the widget was destroyed while held.
        if (entry.widget == nullptr) {
            continue;
        }
        // Updates go back on before any repaint call, so the update() calls below take effect.
        entry.widget->setAttribute(Qt::WA_UpdatesDisabled, false);
        const WidgetLook after = entry.look();
        // Unchanged looks repaint nothing, dropping every repaint held back meanwhile.
        if (after == entry.before) {
            continue;
        }
        if (entry.repaint) {
            entry.repaint(*entry.widget, entry.before, after);
        } else {
            entry.widget->update();
        }
    }
}

}  // namespace tarnelo
