#pragma once
// Saving the rows of a run as an Excel workbook (.xls, or .xlsx by the name).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/result_row.h"
#include "results/xls_export.h"

namespace tarnelo::cli {

// Why rows could not be exported to `file`, found out before any request is sent: the
// target is a folder, a device, pipe or socket, its folder does not exist or no file can
// be created there. Empty when the export can go ahead (a new name, a regular file, or a
// link to either: the file the link leads to is replaced).
std::string exportTargetProblem(const std::filesystem::path& file);

// The seven cells of every row, in run order, and column H 标签 when some row has a label.
ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows);

}  // namespace tarnelo::cli
