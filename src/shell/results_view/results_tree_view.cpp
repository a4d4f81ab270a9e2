#include "shell/results_view/results_tree_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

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
    if (!parent.isValid() && end + 1 == model()->rowCount() && belowViewport(start)) {
        hiddenAppend_ = true;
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
    const bool quiet = hiddenAppend_ && !fullRepaint_;
    hiddenAppend_ = false;
    fullRepaint_ = false;
    if (!quiet) {
        QTreeView::doItemsLayout();
        rememberRowHeight();
        return;
    }
    // Nothing in sight changes: the layout and the scroll bars follow, the viewport is
    // not asked to repaint, nor is the header unless its sections moved.
    QWidget* area = viewport();
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    {
        HeldRepaints held;
        QHeaderView* columns = header();
        held.hold(columns->viewport(), [columns] { return headerLook(*columns); });
        QTreeView::doItemsLayout();
    }
    area->setAttribute(Qt::WA_UpdatesDisabled, false);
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
