#include "cli/row_export.h"

#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "results/last_good_answer.h"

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
    // Whether a file can be created there is only known by creating one, under a name
    // no file has, so that removing it again takes nothing of the user's.
    std::random_device random;
    fs::path probe;
    do {
        probe = folder / (u8"." + file.filename().u8string() + u8".write-test-" +
                          fs::path(std::to_string(random())).u8string());
    } while (fs::exists(fs::symlink_status(probe, ec)));
    {
        std::ofstream out(probe, std::ios::binary);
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
        cells.push_back(knownCells(row));
    }
    return exportWorkbook(file, cells);
}

}  // namespace tarnelo::cli
