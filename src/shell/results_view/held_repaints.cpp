#include "shell/results_view/held_repaints.h"

#include <QHeaderView>
#include <QScrollBar>

namespace tarnelo {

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
    look.insert(look.end(), {bar.minimum(), bar.maximum(), bar.pageStep(), bar.value()});
    return look;
}

WidgetLook headerLook(const QHeaderView& header) {
    WidgetLook look = frameLook(header);
    look.insert(look.end(), {header.count(), header.length(), header.offset()});
    return look;
}

void HeldRepaints::hold(QWidget* widget, std::function<WidgetLook()> look) {
    if (widget == nullptr || widget->testAttribute(Qt::WA_UpdatesDisabled)) {
        return;
    }
    // The attribute, not setUpdatesEnabled(): turning updates back on that way repaints.
    widget->setAttribute(Qt::WA_UpdatesDisabled, true);
    WidgetLook before = look();
    held_.push_back({widget, std::move(look), std::move(before)});
}

HeldRepaints::~HeldRepaints() {
    for (const Held& entry : held_) {
        if (entry.widget == nullptr) {
            continue;
        }
        entry.widget->setAttribute(Qt::WA_UpdatesDisabled, false);
        if (entry.look() != entry.before) {
            entry.widget->update();
        }
    }
}

}  // namespace tarnelo
