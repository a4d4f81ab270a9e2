/*
 * Keeps the model's label column in step across both tree views. Each header moves the section
 * right after the number column and hides it until update finds labels and the user has not hidden
 * it. Both lists share width_. The resizing_ flag marks the class's own resizeSection calls, so
 * sectionResized ignores them and only the user's drags count. changed is emitted only for the
 * user's own choices; layoutChanged is emitted whenever the column's visibility or width changes.
 */
#include "shell/results_view/label_column.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

#include "shell/results_view/results_model.h"

namespace tarnelo {

namespace {

// Narrower than this a label is no use; the user can still drag it so, it is kept wider.
constexpr int kNarrowestKeptWidth = 24;
// setWidth rejects widths outside 24 to 2000; a drag is checked only against the lower bound.
constexpr int kWidestKeptWidth = 2000;

}  // namespace

LabelColumn::LabelColumn(QTreeView* fullList, QTreeView* filteredList, ResultsModel* model,
                         QObject* parent)
    : QObject(parent),
      fullList_(fullList),
      filteredList_(filteredList),
      model_(model),
      width_(kLabelColumnWidth) {
    // A single menu, parented to the full list's window, serves both headers.
    headerMenu_ = new QMenu(fullList->window());
    headerMenu_->setObjectName(QStringLiteral("列表标题菜单"));
    toggle_ = headerMenu_->addAction(QString::fromUtf8(kLabelColumnTitle));
    toggle_->setCheckable(true);
    toggle_->setChecked(true);
    connect(toggle_, &QAction::toggled, this, [this](bool checked) {
        // checked == hiddenByUser_ means the tick disagrees with the state. When setHiddenByUser
        // sets the tick itself, toggled arrives with checked == !hidden, fails this test, and so
        // neither loops nor emits changed.
        if (checked == hiddenByUser_) {
            setHiddenByUser(!checked);
            emit changed();
        }
    });
    attach(fullList_);
    attach(filteredList_);
    // New rows or a reset may bring the first labels, or remove them.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &LabelColumn::update);
    connect(model_, &QAbstractItemModel::modelReset, this, &LabelColumn::update);
    update();
}

void LabelColumn::attach(QTreeView* list) {
    QHeaderView* header = list->header();
    // The model's last column, shown right after 运单号.
    header->moveSection(header->visualIndex(kLabelColumn), kColumnNumber + 1);
    header->setSectionHidden(kLabelColumn, true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { showHeaderMenu(list, position); });
    connect(
        header, &QHeaderView::sectionResized, this,
        [this, list](int logical, int, int newSize) { sectionResized(list, logical, newSize); });
}

void LabelColumn::showHeaderMenu(QTreeView* list, const QPoint& position) {
    headerMenu_->popup(list->header()->mapToGlobal(position));
}

void LabelColumn::setHiddenByUser(bool hidden) {
    hiddenByUser_ = hidden;
    if (toggle_->isChecked() == hidden) {
        toggle_->setChecked(!hidden);
    }
    update();
}

void LabelColumn::setWidth(int width) {
    if (width < kNarrowestKeptWidth || width > kWidestKeptWidth || width == width_) {
        return;
    }
    width_ = width;
    // While the column is hidden the width is only stored; update applies it when the column
    // shows.
    if (shown_) {
        resizing_ = true;
        fullList_->header()->resizeSection(kLabelColumn, width_);
        filteredList_->header()->resizeSection(kLabelColumn, width_);
        resizing_ = false;
        emit layoutChanged();
    }
}

void LabelColumn::sectionResized(QTreeView* list, int logical, int newSize) {
    // Hiding a section resizes it to nothing; only the user's drags count.
    if (resizing_ || logical != kLabelColumn || !shown_ || newSize <= 0) {
        return;
    }
    // A drag below 24 pixels leaves width_ and the other list as they were.
    if (newSize < kNarrowestKeptWidth || newSize == width_) {
        return;
    }
    width_ = newSize;
    // The dragged list already has the new size; only the other list is resized, inside resizing_
    // so that resize is not taken for a drag.
    QTreeView* other = list == fullList_ ? filteredList_ : fullList_;
    resizing_ = true;
    other->header()->resizeSection(kLabelColumn, width_);
    resizing_ = false;
    emit changed();
    emit layoutChanged();
}

void LabelColumn::update() {
    const bool show = model_->hasLabels() && !hiddenByUser_;
    // Unchanged visibility returns at once, so repeated rowsInserted signals cost nothing.
    if (show == shown_) {
        return;
    }
    shown_ = show;
    resizing_ = true;
    for (QTreeView* list : {fullList_, filteredList_}) {
        list->header()->setSectionHidden(kLabelColumn, !show);
        if (show) {
            // A hidden section has no size, so the shared width is set again each time the column
            // shows.
            list->header()->resizeSection(kLabelColumn, width_);
        }
    }
    resizing_ = false;
    emit layoutChanged();
}

}  // namespace tarnelo
