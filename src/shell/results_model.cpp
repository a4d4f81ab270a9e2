/*
 * Serves a table model from a vector of ResultRow. Each row's cells give the display text, and its
 * optional colours give the foreground. The column count and the titles come from fixed constants.
 * Rows are only ever appended or all cleared, and each change is wrapped in the matching begin and
 * end calls so that attached views stay in step.
 */
#include "shell/results_model.h"

#include <QColor>
#include <iterator>

namespace tarnelo {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows below it.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that belong to another model or are out of range before cells is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ResultRow& r = rowFromIndex(index);
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(r.cells[column]);
        case Qt::ForegroundRole:
            // A cell's colour is optional; with none, the view's default text colour applies.
            if (const auto& colour = r.colours[column]) {
                return QColor(QRgb(*colour));
            }
            return {};
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromUtf8(kColumnTitles[static_cast<size_t>(section)]);
}

void ResultsModel::appendRow(ResultRow row) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

void ResultsModel::appendRows(std::vector<ResultRow> rows) {
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    // Example: with 3 rows held, appending 2 inserts rows 3 through 4.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ResultsModel::clear() {
    // An empty model skips the reset, so attached views are not reset for nothing.
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    endResetModel();
}

}  // namespace tarnelo
