#include "shell/results_view/results_model.h"

#include <QColor>
#include <QFont>
#include <iterator>
#include <utility>

namespace tarnelo {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ResultRow& r = rowFromIndex(index);
    const auto column = static_cast<size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            if (column == kColumnSeq && isChanged(index.row())) {
                return QString::fromUtf8(kChangedRowMarker) +
                       QString::fromStdString(r.cells[column]);
            }
            return QString::fromStdString(r.cells[column]);
        case Qt::ForegroundRole:
            if (isUnqueried(index.row())) {
                return QColor(Qt::gray);
            }
            if (column == kColumnSeq && isCarried(index.row())) {
                return QColor(Qt::gray);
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
            if (isUnqueried(index.row())) {
                return QString::fromUtf8(kUnqueriedRowTip);
            }
            if (isCarried(index.row())) {
                return QString::fromUtf8(kCarriedRowTip);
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
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ResultsModel::clear() {
    unqueriedFrom_ = -1;
    if (rows_.empty()) {
        return;
    }
    beginResetModel();
    rows_.clear();
    changed_.clear();
    carried_.clear();
    endResetModel();
}

void ResultsModel::setChangedRows(std::vector<bool> changed) {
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
    return unqueriedFrom_ >= 0 && index >= unqueriedFrom_;
}

bool ResultsModel::isCarried(int index) const {
    return index >= 0 && static_cast<size_t>(index) < carried_.size() &&
           carried_[static_cast<size_t>(index)];
}

void ResultsModel::marksChanged() {
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    }
}

}  // namespace tarnelo
