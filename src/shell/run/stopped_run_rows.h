#pragma once
// The rows a stopped run shows for the numbers it never reached, so that a stop hides no
// parcel: the earlier row of each such number, or an empty row holding only the number,
// in the order of the run's list and numbered on from the rows already shown.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/queried_row.h"
#include "engine/result_row.h"

namespace tarnelo {

// `numbers` is the run's whole list in order; a run's rows come in list order, so the
// `shownCount` rows it finished stand for the first numbers. `earlier` is what was known
// before (the last good row per number; later entries win).
std::vector<ResultRow> rowsNotReached(const std::vector<std::string>& numbers,
                                      std::size_t shownCount,
                                      const std::vector<QueriedRow>& earlier);

}  // namespace tarnelo
