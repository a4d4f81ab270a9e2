/*
 * Lays the main window's stretching controls out for its current size: each control's rectangle is
 * its design rectangle moved or grown by how far the window's size differs from kDesignClientSize.
 * The constructor records the waybill box and the controls below it as they stand, and apply later
 * shifts those records by the height difference. An event filter on the window runs apply on each
 * Resize, and apply finishes by resizing the record column of both lists.
 */
#include "shell/window/window_stretch.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "shell/results_view/results_model.h"

#include "shell/widgets/window_placement.h"
#include "shell/window/design_rects.h"

namespace tarnelo {

namespace {

// Keeps the top-left corner and moves only the right and bottom edges, so a negative dx or dy
// shrinks the rectangle.
QRect grown(QRect rect, int dx, int dy) {
    return rect.adjusted(0, 0, dx, dy);
}

// Skipping an unchanged rectangle avoids a setGeometry, and the move or resize it would cause, on
// every apply.
void place(QWidget* widget, QRect rect) {
    if (widget != nullptr && widget->geometry() != rect) {
        widget->setGeometry(rect);
    }
}

}  // namespace

// A negative extraWidth is clamped to 0, so lists narrower than designed keep the column at its
// designed width.
int recordColumnWidth(int extraWidth) {
    return kViewColumnWidths[kColumnRecord] + std::max(extraWidth, 0);
}

int recordColumnWidth(int extraWidth, int labelWidth) {
    const int full = recordColumnWidth(extraWidth);
    if (labelWidth <= 0) {
        return full;
    }
    // The floor is the smaller of full and 150, so the column is never made wider than full: full
    // 300 with label 200 gives max(100, 150) = 150; full 120 with label 50 gives max(70, 120) =
    // 120.
    return std::max(full - labelWidth, std::min(full, kNarrowestRecordColumn));
}

StretchedRects stretchedRects(QSize size) {
    const int dx = size.width() - kDesignClientSize.width();
    const int dy = size.height() - kDesignClientSize.height();
    // The status line and export progress grow in width and move down by dy, keeping their height;
    // the version notice only moves; the summary bar grows in width but keeps its top.
    return {grown(design::kFrame, dx, dy),
            grown(design::kPages, dx, dy),
            grown(design::kLists, dx, dy),
            grown(design::kStatusLine, dx, 0).translated(0, dy),
            grown(design::kExportProgress, dx, 0).translated(0, dy),
            design::kVersionNotice.translated(dx, dy),
            grown(design::kSummaryBar, dx, 0)};
}

WindowStretch::WindowStretch(QWidget& window, StretchingControls controls)
    : QObject(&window), window_(&window), controls_(std::move(controls)) {
    // Made with the window at its designed size: what the controls have now is their design.
    if (controls_.waybillBox != nullptr) {
        waybillBoxDesign_ = controls_.waybillBox->geometry();
    }
    // belowDesign_ gets one rectangle per entry, in the same order, which apply relies on when it
    // indexes both with the same i.
    for (const QWidget* widget : controls_.belowWaybillBox) {
        belowDesign_.push_back(widget->geometry());
    }
    window.installEventFilter(this);
}

void WindowStretch::apply() {
    // The QPointer reads null once the window is destroyed.
    if (window_ == nullptr) {
        return;
    }
    const StretchedRects rects = stretchedRects(window_->size());
    place(controls_.frame, rects.frame);
    place(controls_.pages, rects.pages);
    place(controls_.fullList, rects.lists);
    place(controls_.filteredList, rects.lists);
    place(controls_.statusLine, rects.statusLine);
    place(controls_.exportProgress, rects.exportProgress);
    place(controls_.versionNotice, rects.versionNotice);
    place(controls_.summaryBar, rects.summaryBar);

    const int dy = window_->height() - kDesignClientSize.height();
    if (controls_.waybillBox != nullptr) {
        place(controls_.waybillBox, grown(waybillBoxDesign_, 0, dy));
    }
    for (size_t i = 0; i < controls_.belowWaybillBox.size(); ++i) {
        place(controls_.belowWaybillBox[i], belowDesign_[i].translated(0, dy));
    }
    // Equals dx, since the lists rectangle grows by the full width difference.
    const int extraWidth = rects.lists.width() - design::kLists.width();
    // An empty callback counts as no label column, so the column takes its full width.
    const int labelWidth = controls_.labelWidth ? controls_.labelWidth() : 0;
    for (QWidget* widget : {controls_.fullList, controls_.filteredList}) {
        // A list that is null or not a QTreeView has no header to size and is skipped.
        if (auto* list = qobject_cast<QTreeView*>(widget)) {
            list->header()->resizeSection(kColumnRecord, recordColumnWidth(extraWidth, labelWidth));
        }
    }
}

bool WindowStretch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        apply();
    }
    // The event is passed on, never consumed, so the window still handles its own resize.
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnelo
