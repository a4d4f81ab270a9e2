#pragma once
// Saving the rows of a run as an Excel 97-2003 workbook.

#include <filesystem>
#include <vector>

#include "engine/result_row.h"
#include "results/xls_export.h"

namespace tarnelo::cli {

// The seven cells of every row, in run order.
ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows);

}  // namespace tarnelo::cli
