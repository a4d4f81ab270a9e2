/*
 * Serves the results rows to Qt views: data() builds each cell's text, colour, font and tooltip
 * from the row and from per-row marks. Rows enter only through appendRow or appendRows, and each
 * works out the stale days of its new rows inside the insert notification; setStaleRule works them
 * out again for every row. The mark setters replace a whole flag vector and then report every cell
 * changed, so views repaint without a model reset.
 */
#include "shell/results_view/results_model.h"

#include <QColor>
#include <QFont>
#include <iterator>
#include <utility>

#include "engine/stale_rule.h"

namespace tarnelo {

QString staleRowTip(int days) {
    return QStringLiteral("已 %1 天没有新进展").arg(days);
}

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kModelColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ResultRow& r = rowFromIndex(index);
    const auto column = static_cast<size_t>(index.column());
    // The label column shows the row's label and borrows font and tooltip from the kColumnNumber
    // cell of the same row, so bold or a tooltip there also shows on the label; it never takes the
    // stale or cell colour.
    if (index.column() == kLabelColumn) {
        // The label is the user's own text: no state colour, only the marks of the row.
        switch (role) {
            case Qt::DisplayRole:
                return QString::fromStdString(r.label);
            case Qt::ForegroundRole:
                return isUnqueried(index.row()) ? QVariant(QColor(Qt::gray)) : QVariant();
            case Qt::FontRole:
            case Qt::ToolTipRole:
                return data(index.siblingAtColumn(kColumnNumber), role);
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            // Only the shown text gets the marker; the row's cell keeps the plain 序号 that exports
            // and copies read.
            if (column == kColumnSeq && isChanged(index.row())) {
                return QString::fromUtf8(kChangedRowMarker) +
                       QString::fromStdString(r.cells[column]);
            }
            return QString::fromStdString(r.cells[column]);
        case Qt::ForegroundRole:
            // The order of these tests decides the colour: an unqueried row is grey in every cell,
            // a carried row greys only its 序号, and stale amber then wins over the cell's own
            // colour.
            if (isUnqueried(index.row())) {
                return QColor(Qt::gray);
            }
            if (column == kColumnSeq && isCarried(index.row())) {
                return QColor(Qt::gray);
            }
            if (isStale(index.row())) {
                return QColor(QRgb(kColourStale));
            }
            if (const auto& colour = r.colours[column]) {
                return QColor(QRgb(*colour));
            }
            return {};
        case Qt::FontRole:
            if (isChanged(index.row())) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::ToolTipRole:
            // Tooltips follow the same order; a row stale for 12 days that is neither unqueried
            // nor carried shows "已 12 天没有新进展".
            if (isUnqueried(index.row())) {
                return QString::fromUtf8(kUnqueriedRowTip);
            }
            if (isCarried(index.row())) {
                return QString::fromUtf8(kCarriedRowTip);
            }
            if (const std::optional<int> days = staleDays(index.row())) {
                return staleRowTip(*days);
            }
            return {};
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything but an in-range horizontal display title goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kModelColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == kLabelColumn) {
        return QString::fromUtf8(kLabelColumnTitle);
    }
    return QString::fromUtf8(kColumnTitles[static_cast<size_t>(section)]);
}

void ResultsModel::appendRow(ResultRow row) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    // flagStale runs between begin and end, so by the time views hear of the row its stale days
    // and both counts include it.
    flagStale(static_cast<size_t>(at));
    endInsertRows();
}

void ResultsModel::appendRows(std::vector<ResultRow> rows) {
    // An empty batch returns first; otherwise beginInsertRows would be told a last row before the
    // first.
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    // Appending 3 rows to 10 announces rows 10 to 12 in one insertion.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    flagStale(static_cast<size_t>(first));
    endInsertRows();
}

void ResultsModel::clear() {
    // The unqueried mark is reset even with no rows, while the stale rule (now and days) is kept
    // for the rows appended next.
    unqueriedFrom_ = -1;
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    changed_.clear();
    carried_.clear();
    daysStill_.clear();
    staleCount_ = 0;
    labelledRows_ = 0;
    endResetModel();
}

void ResultsModel::setChangedRows(std::vector<bool> changed) {
    // Taken as given; a shorter vector leaves later rows unmarked, because isChanged checks the
    // size.
    changed_ = std::move(changed);
    marksChanged();
}

void ResultsModel::setCarriedRows(std::vector<bool> carried) {
    carried_ = std::move(carried);
    marksChanged();
}

bool ResultsModel::isChanged(int index) const {
    return index >= 0 && static_cast<size_t>(index) < changed_.size() &&
           changed_[static_cast<size_t>(index)];
}

void ResultsModel::setUnqueriedFrom(int first) {
    unqueriedFrom_ = first;
    marksChanged();
}

bool ResultsModel::isUnqueried(int index) const {
    // Not bounded by the row count: with 3 rows, setUnqueriedFrom(5) marks none now but marks rows
    // appended later at position 5 and beyond.
    return unqueriedFrom_ >= 0 && index >= unqueriedFrom_;
}

bool ResultsModel::isCarried(int index) const {
    return index >= 0 && static_cast<size_t>(index) < carried_.size() &&
           carried_[static_cast<size_t>(index)];
}

void ResultsModel::setStaleRule(WallClock::time_point now, int days) {
    staleNow_ = now;
    staleDays_ = days;
    // The counts are zeroed before flagStale(0) rebuilds every row, because flagStale only adds to
    // them.
    daysStill_.clear();
    staleCount_ = 0;
    labelledRows_ = 0;
    flagStale(0);
    marksChanged();
}

std::optional<int> ResultsModel::staleDays(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= daysStill_.size() ||
        daysStill_[static_cast<size_t>(index)] < 0) {
        return std::nullopt;
    }
    return daysStill_[static_cast<size_t>(index)];
}

void ResultsModel::flagStale(size_t first) {
    // Once per row as it comes (and per rule change), never per repaint.
    daysStill_.resize(first);
    // Non-stale rows keep -1; stale ones get whole days rounded down, so 3 days 20 hours since the
    // last event gives 3.
    for (size_t i = first; i < rows_.size(); ++i) {
        const ResultRow& r = rows_[i];
        int days = -1;
        if (tarnelo::isStale(r, staleNow_, staleDays_)) {
            const auto last = parseServiceTime(r.cells[kColumnTime]);
            days =
                static_cast<int>(std::chrono::floor<std::chrono::days>(staleNow_ - *last).count());
            ++staleCount_;
        }
        daysStill_.push_back(days);
        // Labelled rows are counted here, so hasLabels needs no scan of the rows.
        if (!r.label.empty()) {
            ++labelledRows_;
        }
    }
}

void ResultsModel::marksChanged() {
    // With no rows index(0, 0) would be invalid, so nothing is sent; otherwise one signal covers
    // every cell, label column included.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kModelColumnCount - 1));
    }
}

}  // namespace tarnelo
