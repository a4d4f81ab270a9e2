#include "cli/row_export.h"

#include "results/durable_write.h"

#include "results/last_good_answer.h"

namespace tarnelo::cli {

std::string exportTargetProblem(const std::filesystem::path& file) {
    return writeTargetProblemText(checkWriteTarget(file, false));
}

ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows) {
    std::vector<ExportRow> cells;
    cells.reserve(rows.size());
    for (const ResultRow& row : rows) {
        cells.push_back(knownCells(row));
    }
    return exportWorkbook(file, cells);
}

}  // namespace tarnelo::cli
