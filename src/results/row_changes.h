#pragma once
// What changed since the previous run: which rows show a new last event, and the one
// digest reminder a run raises for them.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/queried_row.h"
#include "engine/result_row.h"

namespace tarnelo {

// Marks the rows of `current` whose last event is new, one flag per row in order.
//
// A row's last event is its 最后扫描时间 and 最后记录 cells taken together (time and
// record: the same text at a new time is a new event, and so is a new text at the same
// time). A row is new when the same number's row in `previous` (the last one with that
// number) had a different last event. Not new:
// - a number `previous` does not hold (nothing to compare with: the first run of a list
//   marks nothing);
// - a row with no event now (not found, network error): losing an answer is no progress;
// - a row whose previous row held a network error and kept no earlier answer: what it
//   showed before is unknown.
// A previous network-error row that kept an earlier answer is compared through that answer
// (已揽收, then a failure, then 派件中 is new). A previous "not found" row that now has
// events is new (the parcel's first scan).
std::vector<bool> markChangedRows(const std::vector<ResultRow>& previous,
                                  const std::vector<ResultRow>& current);
// The same against the rows of a results file.
std::vector<bool> markChangedRows(const std::vector<QueriedRow>& previous,
                                  const std::vector<ResultRow>& current);

std::size_t countChanged(const std::vector<bool>& changed);

// "3个快递有新进展：2个派件中，1个已签收" for the changed rows, or "" when none changed.
// Rows are counted by what they show now: signed (备注 "已签收") as 已签收, any state
// with "派" (派件中, 派送中) as 派件中, any other state by its own text and an empty state
// as 其他. Groups go by size, larger first; equal sizes in the order their first row appears.
std::string changeDigestText(const std::vector<ResultRow>& current,
                             const std::vector<bool>& changed);

}  // namespace tarnelo
