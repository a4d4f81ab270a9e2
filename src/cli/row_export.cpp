#include "cli/row_export.h"

#include <fstream>
#include <system_error>

namespace tarnelo::cli {

std::string exportTargetProblem(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        return "it is a folder";
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        return "the folder does not exist";
    }
    // Whether a file can be created there is only known by creating one.
    fs::path probe = file;
    probe += ".write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::app);
        if (!out) {
            return "the folder is not writable";
        }
    }
    fs::remove(probe, ec);
    return {};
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
