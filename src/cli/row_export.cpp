#include "cli/row_export.h"

namespace tarnelo::cli {

ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows) {
    std::vector<ExportRow> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) {
        cells.push_back(row.cells);
    }
    return exportWorkbook(file, cells);
}

}  // namespace tarnelo::cli
