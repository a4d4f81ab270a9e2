#pragma once
// The batch at a glance: every row of the full list counted in one group, and a bar under
// the quick filters that shows the groups as one stacked bar in their row colours. A click
// on a group asks for its quick filter. The counts are taken a moment after the list
// changes, once for a burst of changes, so the bar adds nothing per row.

#include <QWidget>
#include <array>
#include <vector>

class QTimer;

namespace tarnelo {

class ResultsModel;

// The groups, left to right.
enum class BatchGroup : int {
    Signed = 0,  // 已签收: remark 已签收
    Delivering,  // 派件中: a state with 派 (派件中, 派送中)
    InTransit,   // 运输中: every other state
    PickedUp,    // 已揽收/已收件
    Stale,       // 疑似滞留, whatever its state
    Failed,      // 查询失败/网络错误
};
inline constexpr int kBatchGroupCount = 6;
// Rows per group, in the order above (the command line counts with the core's BatchCounts,
// where 疑似滞留 comes on top of a group instead of being one).
using BatchGroupCounts = std::array<int, kBatchGroupCount>;

// The group's name as the bar's tooltip says it.
QString batchGroupName(BatchGroup group);
// The colour the group's rows are drawn in.
QColor batchGroupColour(BatchGroup group);
// The group of row `index` of the model.
BatchGroup batchGroupOf(const ResultsModel& model, int index);
BatchGroupCounts countBatch(const ResultsModel& model);
// "已签收 3 · 派件中 1 · …", the groups with rows only.
QString batchSummaryText(const BatchGroupCounts& counts);

class BatchSummaryBar : public QWidget {
    Q_OBJECT

public:
    BatchSummaryBar(ResultsModel* model, QWidget* parent);

    const BatchGroupCounts& counts() const { return counts_; }
    // The group drawn at `x`, or -1 where there is none.
    int groupAt(int x) const;
    // Counts now instead of after the pause.
    void recount();

signals:
    void groupClicked(tarnelo::BatchGroup group);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The bar's pieces: per group its left and right edge, empty for a group without rows.
    std::vector<std::pair<int, int>> spans() const;

    ResultsModel* model_;
    QTimer* pause_;
    BatchGroupCounts counts_{};
};

}  // namespace tarnelo
