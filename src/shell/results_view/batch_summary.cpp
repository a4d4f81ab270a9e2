/*
 * Sorts the result rows into batch groups and shows the counts as a clickable bar of coloured
 * spans, one for each group, each sized by its group's share of the rows. Model changes do not
 * recount at once: they start a single-shot pause, and recount() then refreshes the counts,
 * tooltip and accessible text and repaints. Painting and clicks both go through spans(), so a
 * click lands on the same pixels its group was drawn in. A left click on a span emits groupClicked
 * with that group.
 */
#include "shell/results_view/batch_summary.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <numeric>

#include "engine/row_state.h"
#include "shell/results_view/results_model.h"

namespace tarnelo {

namespace {

// Long enough to take a run's burst of rows at once, short enough to look live.
constexpr int kRecountPauseMs = 250;

}  // namespace

QString batchGroupName(BatchGroup group) {
    switch (group) {
        case BatchGroup::Signed:
            return QStringLiteral("已签收");
        case BatchGroup::Delivering:
            return QStringLiteral("派件中");
        case BatchGroup::InTransit:
            return QStringLiteral("运输中");
        case BatchGroup::PickedUp:
            return QStringLiteral("已揽收/已收件");
        case BatchGroup::Stale:
            return QStringLiteral("疑似滞留");
        case BatchGroup::Failed:
            return QStringLiteral("查询失败/网络错误");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

QColor batchGroupColour(BatchGroup group) {
    switch (group) {
        case BatchGroup::Signed:
            return QColor(QRgb(kColourSigned));
        case BatchGroup::Delivering:
            return QColor(QRgb(kColourDelivering));
        case BatchGroup::InTransit:
            return QColor(0x4A, 0x8C, 0x5C);  // their rows have no colour: a quiet green
        case BatchGroup::PickedUp:
            return QColor(QRgb(kColourPickedUp));
        case BatchGroup::Stale:
            return QColor(QRgb(kColourStale));
        case BatchGroup::Failed:
            return QColor(QRgb(kColourOld));
    }
    return {};
}

// The checks run in order and the first match wins: a network error or failure state comes before
// staleness, which comes before signed, then delivering and picked up; any other row counts as in
// transit.
BatchGroup batchGroupOf(const ResultsModel& model, int index) {
    const ResultRow& row = model.row(index);
    const std::string& state = row.cells[kColumnState];
    if (!row.networkError.empty() || state == kFailureState) {
        return BatchGroup::Failed;
    }
    if (model.isStale(index)) {
        return BatchGroup::Stale;
    }
    if (row.cells[kColumnRemark] == kRemarkSigned) {
        return BatchGroup::Signed;
    }
    // Any state that contains 派 counts as delivering, whatever else it says.
    if (state.find("派") != std::string::npos) {
        return BatchGroup::Delivering;
    }
    if (state == "已揽收" || state == "已收件") {
        return BatchGroup::PickedUp;
    }
    return BatchGroup::InTransit;
}

BatchGroupCounts countBatch(const ResultsModel& model) {
    // The counts are value-initialised, so every group starts at zero.
    BatchGroupCounts counts{};
    for (int index = 0; index < model.rowCount(); ++index) {
        ++counts[static_cast<size_t>(batchGroupOf(model, index))];
    }
    return counts;
}

// Groups with no rows are left out, and an empty model gives an empty string. Example: 3 signed
// and 1 failed give "已签收 3 · 查询失败/网络错误 1".
QString batchSummaryText(const BatchGroupCounts& counts) {
    QStringList parts;
    for (int group = 0; group < kBatchGroupCount; ++group) {
        if (counts[static_cast<size_t>(group)] > 0) {
            parts << QStringLiteral("%1 %2")
                         .arg(batchGroupName(static_cast<BatchGroup>(group)))
                         .arg(counts[static_cast<size_t>(group)]);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

BatchSummaryBar::BatchSummaryBar(ResultsModel* model, QWidget* parent)
    : QWidget(parent), model_(model), pause_(new QTimer(this)) {
    pause_->setSingleShot(true);
    pause_->setInterval(kRecountPauseMs);
    connect(pause_, &QTimer::timeout, this, &BatchSummaryBar::recount);
    // The pause starts only when it is idle, so a burst of changes within 250 ms leads to a single
    // recount.
    const auto later = [this] {
        if (!pause_->isActive()) {
            pause_->start();
        }
    };
    connect(model_, &QAbstractItemModel::rowsInserted, this, later);
    connect(model_, &QAbstractItemModel::modelReset, this, later);
    connect(model_, &QAbstractItemModel::dataChanged, this, later);
    setCursor(Qt::PointingHandCursor);
    // Counts at once, so a bar made over a model that already has rows is right before any change
    // arrives.
    recount();
}

void BatchSummaryBar::recount() {
    // Stopping the pause lets a direct call take the place of one that is pending.
    pause_->stop();
    counts_ = countBatch(*model_);
    const QString text = batchSummaryText(counts_);
    // With no rows the tooltip is cleared rather than left holding only the click hint.
    setToolTip(text.isEmpty() ? QString() : text + QStringLiteral("\n点击一段只显示这些单号"));
    setAccessibleDescription(text);
    update();
}

std::vector<std::pair<int, int>> BatchSummaryBar::spans() const {
    // Each group gets a [left, right) pixel range; an empty model leaves every range empty.
    std::vector<std::pair<int, int>> pieces(kBatchGroupCount, {0, 0});
    const int total = std::accumulate(counts_.begin(), counts_.end(), 0);
    if (total == 0) {
        return pieces;
    }
    int before = 0;
    for (int group = 0; group < kBatchGroupCount; ++group) {
        const int count = counts_[static_cast<size_t>(group)];
        // The edges come from running totals, so the spans meet without gaps and the last one ends
        // at width(); 64-bit arithmetic keeps width × before from overflowing. Example: a width of
        // 100 with counts 1 and 2 in the first two groups gives 0–33 and 33–100.
        const int left = static_cast<int>(static_cast<qint64>(width()) * before / total);
        before += count;
        const int right = static_cast<int>(static_cast<qint64>(width()) * before / total);
        // A group with rows is at least one pixel wide so it can still be seen and clicked, which
        // can overlap the next span by a pixel; groupAt gives such a pixel to the earlier group.
        pieces[static_cast<size_t>(group)] = {left, count > 0 ? std::max(right, left + 1) : left};
    }
    return pieces;
}

int BatchSummaryBar::groupAt(int x) const {
    const std::vector<std::pair<int, int>> pieces = spans();
    for (int group = 0; group < kBatchGroupCount; ++group) {
        const auto [left, right] = pieces[static_cast<size_t>(group)];
        if (x >= left && x < right) {
            return group;
        }
    }
    // -1 means no span covers x, for example past the right edge or on an empty bar.
    return -1;
}

void BatchSummaryBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::vector<std::pair<int, int>> pieces = spans();
    QFont small = font();
    // The text fills nearly the bar's height but is never smaller than 8 pixels.
    small.setPixelSize(std::max(height() - 3, 8));
    painter.setFont(small);
    for (int group = 0; group < kBatchGroupCount; ++group) {
        const auto [left, right] = pieces[static_cast<size_t>(group)];
        if (right <= left) {
            continue;
        }
        const QRect piece(left, 0, right - left, height());
        painter.fillRect(piece, batchGroupColour(static_cast<BatchGroup>(group)));
        const QString count = QString::number(counts_[static_cast<size_t>(group)]);
        // The count is drawn only when it fits with 4 pixels to spare; otherwise the span shows
        // its colour alone.
        if (painter.fontMetrics().horizontalAdvance(count) + 4 <= piece.width()) {
            painter.setPen(Qt::white);  // every group colour is dark enough for white
            painter.drawText(piece, Qt::AlignCenter, count);
        }
    }
}

void BatchSummaryBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int group = groupAt(event->position().toPoint().x());
        if (group >= 0) {
            emit groupClicked(static_cast<BatchGroup>(group));
        }
    }
    // The base handler still runs for every press, whether or not a group was hit.
    QWidget::mousePressEvent(event);
}

}  // namespace tarnelo
