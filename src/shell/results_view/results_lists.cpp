/*
 * Tracks which of the two result views is visible and translates positions in that view to rows of
 * the full model. fullList_ shows every row of ResultsModel. filteredList_ shows the
 * FilterProxyModel, and the proxy's rule decides its rows. Every show* method that filters sets
 * the proxy first, then swaps the lists and writes a count to the status line. showAllRows swaps
 * back and writes a summary.
 */
#include "shell/results_view/results_lists.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QString>
#include <QTreeView>
#include <algorithm>

#include "results/row_texts.h"
#include "shell/results_view/batch_summary.h"
#include "shell/results_view/filter_proxy_model.h"
#include "shell/results_view/results_model.h"

namespace tarnelo {

// Negative counts are clamped to 0 before finishedSummary is asked.
QString shownCountText(int count) {
    return QString::fromStdString(finishedSummary(std::max(count, 0), 0));
}

// Example: 3 of 10 rows passing gives "显示 3 / 10 个快递单号". Negative values show as 0.
QString filteredCountText(int shown, int total) {
    return QStringLiteral("显示 %1 / %2 个快递单号")
        .arg(std::max(shown, 0))
        .arg(std::max(total, 0));
}

ResultsLists::ResultsLists(QTreeView* fullList, QTreeView* filteredList, ResultsModel* fullResults,
                           FilterProxyModel* filteredResults, QLabel* statusLine)
    : fullList_(fullList),
      filteredList_(filteredList),
      fullResults_(fullResults),
      filteredResults_(filteredResults),
      statusLine_(statusLine) {}

// Visibility alone decides: a hidden full list means the filtered one is the list in use.
QTreeView* ResultsLists::shownResultsList() const {
    return fullList_->isHidden() ? filteredList_ : fullList_;
}

int ResultsLists::shownRowCount() const {
    return shownResultsList()->model()->rowCount();
}

// A position in the filtered list goes through mapToSource, so the returned row is always a row of
// the full model.
const ResultRow& ResultsLists::shownRow(int position) const {
    if (shownResultsList() == fullList_) {
        return fullResults_->row(position);
    }
    return fullResults_->row(
        filteredResults_->mapToSource(filteredResults_->index(position, 0)).row());
}

// The lowest selected position, whatever order the rows were selected in.
std::optional<int> ResultsLists::selectedShownRow() const {
    const QModelIndexList selected = shownResultsList()->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const auto lowest = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return lowest->row();
}

void ResultsLists::buildFilteredList(const FilterRule& rule) {
    filteredResults_->setRule(rule);
    showFilteredList();
}

void ResultsLists::showChangedRows() {
    filteredResults_->showChangedOnly();
    showFilteredList();
}

void ResultsLists::showStaleRows() {
    filteredResults_->showStaleOnly();
    showFilteredList();
}

// The proxy calls the predicate with full-model row numbers, and a row passes when its batch group
// cast to int equals group.
void ResultsLists::showBatchGroup(int group) {
    ResultsModel* model = fullResults_;
    filteredResults_->showPassing(
        [model, group](int row) { return static_cast<int>(batchGroupOf(*model, row)) == group; });
    showFilteredList();
}

// The filtered list takes the full list's geometry before showing, so it appears in the same
// place.
void ResultsLists::showFilteredList() {
    filteredList_->setGeometry(fullList_->geometry());
    fullList_->hide();
    filteredList_->show();
    statusLine_->setText(filteredCountText(filteredResults_->rowCount(), fullResults_->rowCount()));
}

void ResultsLists::showAllRows() {
    fullList_->show();
    filteredList_->hide();
    // After a stop the list holds every number, but not every one was asked about.
    const int unqueriedFrom = fullResults_->unqueriedFrom();
    statusLine_->setText(unqueriedFrom >= 0 ? QString::fromStdString(stoppedSummary(
                                                  unqueriedFrom, fullResults_->rowCount()))
                                            : shownCountText(fullResults_->rowCount()));
}

}  // namespace tarnelo
