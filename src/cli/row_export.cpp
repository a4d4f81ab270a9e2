/*
 * Passes rows to the workbook writer. The target check runs the shared write-target check with
 * `false` as its second argument, and the export hands over each row's `knownCells` and its label,
 * in run order.
 */
#include "cli/row_export.h"

#include "results/durable_write.h"

#include "results/last_good_answer.h"

namespace tarnelo::cli {

std::string exportTargetProblem(const std::filesystem::path& file) {
    return writeTargetProblemText(checkWriteTarget(file, false));
}

ExportOutcome exportRows(const std::filesystem::path& file, const std::vector<ResultRow>& rows) {
    std::vector<ExportRow> cells;
    std::vector<std::string> labels;
    cells.reserve(rows.size());
    labels.reserve(rows.size());
    for (const ResultRow& row : rows) {
        cells.push_back(knownCells(row));
        labels.push_back(row.label);
    }
    return exportLabelledWorkbook(file, cells, labels);
}

}  // namespace tarnelo::cli
