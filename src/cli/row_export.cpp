#include "cli/row_export.h"

#include "results/durable_write.h"

namespace tarnelo::cli {

std::string exportTargetProblem(const std::filesystem::path& file) {
    return writeTargetProblemText(checkWriteTarget(file, false));
}

ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows) {
    std::vector<ExportRow> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) {
        cells.push_back(row.cells);
    }
    return exportWorkbook(file, cells);
}

}  // namespace tarnelo::cli
