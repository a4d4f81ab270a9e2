#pragma once
// The two results lists and which of them the user sees: 超级列表框1 with every row of the
// run, or 超级列表框2 in its place with the rows a filter lets through. The list commands,
// the history tip and the export act on the shown one.

#include <QtGlobal>
#include <optional>

class QLabel;
class QTreeView;

namespace tarnelo {

class FilterProxyModel;
class ResultsModel;
struct FilterRule;
struct ResultRow;

class ResultsLists {
public:
    // The lists, their models and the status line outlive this object.
    ResultsLists(QTreeView* fullList, QTreeView* filteredList, ResultsModel* fullResults,
                 FilterProxyModel* filteredResults, QLabel* statusLine);

    QTreeView* fullList() const { return fullList_; }
    QTreeView* filteredList() const { return filteredList_; }

    QTreeView* shownResultsList() const;
    int shownRowCount() const;
    // The row behind a position of the shown list, with its own cells and history.
    const ResultRow& shownRow(int position) const;
    // The first (lowest) selected position of the shown list.
    std::optional<int> selectedShownRow() const;

    // Shows the rows of the full list that pass the rule in place of the full list, with
    // their count in the status line.
    void buildFilteredList(const FilterRule& rule);
    // The same for the rows marked new since the previous run.
    void showChangedRows();
    // The same for the rows flagged 疑似滞留.
    void showStaleRows();
    // The same for the rows of one group of the batch summary.
    void showBatchGroup(int group);
    // Shows the full list again with its count.
    void showAllRows();

private:
    void showFilteredList();

    QTreeView* fullList_;
    QTreeView* filteredList_;
    ResultsModel* fullResults_;
    FilterProxyModel* filteredResults_;
    QLabel* statusLine_;
};

// The status line's count of shown rows: "所有单号查询完毕--共查询：N个快递单号".
QString shownCountText(int count);
// The status line while a filter shows some of the rows: "显示 8 / 41 个快递单号".
QString filteredCountText(int shown, int total);

}  // namespace tarnelo
