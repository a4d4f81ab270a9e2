#pragma once
// The rows of one results list (超级列表框1 or 超级列表框2): seven text columns, and per
// cell the text colour the row state tests chose. Rows are only appended or all cleared.
// Rows can be marked as new since the previous run (bold, with a marker before the 序号)
// and as carried over without being re-queried (greyed 序号 and a tooltip); the marks are
// shown only: the rows' own cells, which exports and copies use, stay as they are.
// Beside the seven cells the model has an eighth column, the label of the number's line
// (标签); the lists show it right after 运单号. Rows found 疑似滞留 by the stale rule are drawn
// amber with a tooltip saying how long the parcel has not moved.

#include <QAbstractTableModel>
#include <array>
#include <optional>
#include <vector>

#include "engine/queried_row.h"
#include "engine/result_row.h"
#include "results/xls_export.h"  // kLabelColumnTitle, the title the export gives the labels

namespace tarnelo {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void appendRow(ResultRow row);
    // Appends the rows in one insertion, so the views lay out and repaint once for all.
    void appendRows(std::vector<ResultRow> rows);
    void clear();
    // One flag per row in order; missing flags count as false.
    void setChangedRows(std::vector<bool> changed);
    void setCarriedRows(std::vector<bool> carried);
    // Rows from `first` on were not asked about in the last run (it was stopped before
    // them): drawn grey with a tooltip. Cleared with the rows.
    void setUnqueriedFrom(int first);
    bool isChanged(int index) const;
    bool isCarried(int index) const;
    bool isUnqueried(int index) const;
    // Flags the rows that are 疑似滞留 at `now` with `days` (0 flags none), now and for the
    // rows appended later, until the next call.
    void setStaleRule(WallClock::time_point now, int days);
    int staleDaysSetting() const { return staleDays_; }
    // Whole days since the row's last event when the row is 疑似滞留, nullopt otherwise.
    std::optional<int> staleDays(int index) const;
    bool isStale(int index) const { return staleDays(index).has_value(); }
    int staleCount() const { return staleCount_; }
    // Whether any row carries a label.
    bool hasLabels() const { return labelledRows_ > 0; }
    // The first row not asked about in the last run; -1 when every row was.
    int unqueriedFrom() const { return unqueriedFrom_; }
    const ResultRow& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    const ResultRow& rowFromIndex(const QModelIndex& index) const { return row(index.row()); }
    const std::vector<ResultRow>& rows() const { return rows_; }

private:
    void marksChanged();
    // The stale flags of the rows from `first` on.
    void flagStale(size_t first);

    std::vector<ResultRow> rows_;
    std::vector<bool> changed_;
    std::vector<bool> carried_;
    int unqueriedFrom_ = -1;  // none
    WallClock::time_point staleNow_{};
    int staleDays_ = 0;
    std::vector<int> daysStill_;  // per row: whole days without news when stale, else -1
    int staleCount_ = 0;
    int labelledRows_ = 0;
};

// Put before the 序号 of a row that is new since the previous run.
inline constexpr const char* kChangedRowMarker = "●";
// The tooltip of a row carried over from an earlier run.
inline constexpr const char* kCarriedRowTip = "未重新查询（已签收或刚查过），显示的是上次的结果";
// The tooltip of a row a stopped run never reached.
inline constexpr const char* kUnqueriedRowTip = "本次未查询";

// Initial pixel widths of the seven columns, in column order.
inline constexpr std::array<int, kColumnCount> kViewColumnWidths = {47, 150, 150, 100, 350, 90, 70};

// The label column: the model's last column, shown right after 运单号.
inline constexpr int kLabelColumn = kColumnCount;
inline constexpr int kModelColumnCount = kColumnCount + 1;
inline constexpr int kLabelColumnWidth = 120;

// 疑似滞留 rows: amber, at least 4.5 : 1 on the lists' darkest base.
inline constexpr Rgb kColourStale = 0x9A5800;

// The tooltip of a 疑似滞留 row: "已 N 天没有新进展".
QString staleRowTip(int days);

}  // namespace tarnelo
