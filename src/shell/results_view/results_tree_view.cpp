#include "shell/results_view/results_tree_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "shell/results_view/held_repaints.h"
#include "shell/widgets/banded_scroll_bar_style.h"

namespace tarnelo {

ResultsTreeView::ResultsTreeView(QWidget* parent) : QTreeView(parent) {
    drawInBands(verticalScrollBar());  // before the attribute: a new style resets it
    horizontalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void ResultsTreeView::setModel(QAbstractItemModel* newModel) {
    for (const QMetaObject::Connection& connection : modelConnections_) {
        disconnect(connection);
    }
    modelConnections_.clear();
    QTreeView::setModel(newModel);
    hiddenAppend_ = false;
    visibleAppendFrom_ = -1;
    fullRepaint_ = true;
    if (newModel == nullptr) {
        return;
    }
    // Whatever else rearranges the rows repaints as Qt's view does.
    const auto full = [this] { fullRepaint_ = true; };
    modelConnections_ = {connect(newModel, &QAbstractItemModel::layoutChanged, this, full),
                         connect(newModel, &QAbstractItemModel::rowsMoved, this, full),
                         connect(newModel, &QAbstractItemModel::columnsInserted, this, full),
                         connect(newModel, &QAbstractItemModel::columnsRemoved, this, full),
                         connect(newModel, &QAbstractItemModel::modelReset, this, full)};
}

bool ResultsTreeView::belowViewport(int row) const {
    if (row <= 0 || !uniformRowHeights()) {
        return false;
    }
    return rowHeight_ > 0 && row * rowHeight_ - verticalOffset() >= viewport()->height();
}

void ResultsTreeView::rowsInserted(const QModelIndex& parent, int start, int end) {
    const bool appended = !parent.isValid() && end + 1 == model()->rowCount();
    if (appended && belowViewport(start)) {
        hiddenAppend_ = true;
    } else if (appended && start > 0 && rowHeight_ > 0 && uniformRowHeights()) {
        // The rows above keep their place: only the new ones and what lies below them
        // need painting.
        visibleAppendFrom_ = visibleAppendFrom_ < 0 ? start : std::min(visibleAppendFrom_, start);
    } else {
        fullRepaint_ = true;
    }
    QTreeView::rowsInserted(parent, start, end);
}

void ResultsTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    fullRepaint_ = true;
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void ResultsTreeView::reset() {
    fullRepaint_ = true;
    QTreeView::reset();
}

void ResultsTreeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fullRepaint_ = true;  // the rows' height may change
    }
    QTreeView::changeEvent(event);
}

void ResultsTreeView::doItemsLayout() {
    const bool quiet = (hiddenAppend_ || visibleAppendFrom_ >= 0) && !fullRepaint_;
    const int appendedFrom = visibleAppendFrom_;
    hiddenAppend_ = false;
    visibleAppendFrom_ = -1;
    fullRepaint_ = false;
    if (!quiet) {
        QTreeView::doItemsLayout();
        rememberRowHeight();
        return;
    }
    // The rows in sight stay as they are: the layout and the scroll bars follow, the
    // viewport repaints only below the first new row in sight, and the header only if
    // its sections moved.
    QWidget* area = viewport();
    QHeaderView* columns = header();
    const WidgetLook columnsBefore = headerLook(*columns);
    const int offsetBefore = verticalOffset();
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    {
        HeldRepaints held;
        held.hold(columns->viewport(), [columns] { return headerLook(*columns); });
        QTreeView::doItemsLayout();
    }
    area->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (headerLook(*columns) != columnsBefore || verticalOffset() != offsetBefore) {
        area->update();
    } else if (appendedFrom >= 0) {
        const int top = appendedFrom * rowHeight_ - verticalOffset();
        const int rows = model()->rowCount() - appendedFrom;
        area->update(
            QRect(0, top, area->width(), std::min(rows * rowHeight_, area->height() - top)));
    }
}

void ResultsTreeView::holdScrollBars(HeldRepaints& held) {
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        held.hold(
            bar, [bar] { return scrollBarLook(*bar); }, repaintScrollBarChange);
        if (QWidget* holder = bar->parentWidget(); holder != nullptr && holder != this) {
            held.hold(holder, [holder] { return frameLook(*holder); });
        }
    }
}

void ResultsTreeView::updateGeometries() {
    HeldRepaints held;
    holdScrollBars(held);
    QTreeView::updateGeometries();
}

bool ResultsTreeView::event(QEvent* event) {
    // The scroll area shows or hides its scroll bars in a queued call after each range
    // change, and re-stacks them while it is at it.
    if (event->type() != QEvent::MetaCall) {
        return QTreeView::event(event);
    }
    HeldRepaints held;
    holdScrollBars(held);
    return QTreeView::event(event);
}

void ResultsTreeView::rememberRowHeight() {
    // Read once the layout is done: asked earlier, Qt's view lays its rows out first.
    rowHeight_ =
        model() != nullptr && model()->rowCount() > 0 ? rowHeight(model()->index(0, 0)) : 0;
}

}  // namespace tarnelo
