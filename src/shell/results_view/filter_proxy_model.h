#pragma once
// The filtered list: a view of the full results that lets through the rows a filter
// rule passes, in full-list order with their own sequence numbers. The rule itself lives
// in the core; this model only asks it about each row.

#include <QSortFilterProxyModel>
#include <functional>
#include <optional>

#include "results/filter_rule.h"

namespace tarnelo {

class ResultsModel;

class FilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit FilterProxyModel(ResultsModel* source, QObject* parent = nullptr);

    // Filters again from scratch with this rule; until the first rule nothing passes.
    void setRule(FilterRule rule);
    // Lets through the rows marked new since the previous run, in place of a rule.
    void showChangedOnly();
    bool changedOnly() const { return changedOnly_; }
    // Lets through the rows the full list flags 疑似滞留, in place of a rule.
    void showStaleOnly();
    bool staleOnly() const { return staleOnly_; }
    // Lets through the rows of the full list `passes` says yes to, in place of a rule.
    void showPassing(std::function<bool(int sourceRow)> passes);
    const std::optional<FilterRule>& rule() const { return rule_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ResultsModel* source_;
    std::optional<FilterRule> rule_;
    bool changedOnly_ = false;
    bool staleOnly_ = false;
    std::function<bool(int)> passes_;
};

}  // namespace tarnelo
