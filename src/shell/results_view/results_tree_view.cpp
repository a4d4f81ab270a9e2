/*
 * Builds the results tree view with both scroll bars marked as painting all their own pixels.
 */
#include "shell/results_view/results_tree_view.h"

#include <QScrollBar>

namespace tarnelo {

ResultsTreeView::ResultsTreeView(QWidget* parent) : QTreeView(parent) {
    horizontalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
}

}  // namespace tarnelo
