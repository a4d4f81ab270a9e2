#pragma once
// The text of the history tip a double-click on a result row opens.

#include <optional>
#include <string>

#include "engine/result_row.h"

namespace tarnelo {

// "单号：<number>      快递公司：<carrier>", an empty line, then the row's tracking
// events one per line in the order of the service's page; every line ends with "\n".
// A row with an empty carrier column (a failure row, or a carrier the list does not
// know) opens no tip.
std::optional<std::string> historyTipText(const ResultRow& row);

}  // namespace tarnelo
