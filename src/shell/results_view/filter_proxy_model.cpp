/*
 * Filters the full results in one of four modes that exclude one another: a core rule, changed
 * rows, stale rows, or a caller's predicate. Each setter clears the other modes and calls
 * invalidateFilter, so the proxy asks filterAcceptsRow again for every source row.
 * filterAcceptsRow checks the modes in a fixed order.
 */
#include "shell/results_view/filter_proxy_model.h"

#include "shell/results_view/results_model.h"

namespace tarnelo {

FilterProxyModel::FilterProxyModel(ResultsModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source) {
    setSourceModel(source);
}

void FilterProxyModel::setRule(FilterRule rule) {
    rule_ = std::move(rule);
    changedOnly_ = false;
    staleOnly_ = false;
    passes_ = nullptr;
    invalidateFilter();
}

void FilterProxyModel::showChangedOnly() {
    rule_.reset();
    changedOnly_ = true;
    staleOnly_ = false;
    passes_ = nullptr;
    invalidateFilter();
}

void FilterProxyModel::showStaleOnly() {
    rule_.reset();
    changedOnly_ = false;
    staleOnly_ = true;
    passes_ = nullptr;
    invalidateFilter();
}

void FilterProxyModel::showPassing(std::function<bool(int sourceRow)> passes) {
    rule_.reset();
    changedOnly_ = false;
    staleOnly_ = false;
    passes_ = std::move(passes);
    invalidateFilter();
}

bool FilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (changedOnly_) {
        return source_->isChanged(sourceRow);
    }
    if (staleOnly_) {
        return source_->isStale(sourceRow);
    }
    if (passes_) {
        return passes_(sourceRow);
    }
    // Reached when no flag or predicate is set. Without a rule nothing passes, which is also the
    // case after showPassing is given an empty function, since that call reset the rule.
    return rule_ && rule_->matches(source_->row(sourceRow));
}

}  // namespace tarnelo
