#include "results/xls_export.h"

#include <cstdint>
#include <exception>
#include <fstream>
#include <system_error>

#include "engine/result_row.h"
#include "results/compound_file.h"
#include "results/disk_flush.h"
#include "results/xls_workbook.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

ExportOutcome outcome(ExportStatus status) {
    switch (status) {
        case ExportStatus::Ok:
            return {status, kExportOkMessage};
        case ExportStatus::CannotCreate:
            return {status, kExportCannotCreateMessage};
        case ExportStatus::WriteFailed:
            return {status, kExportWriteFailedMessage};
        case ExportStatus::TooManyRows:
            return {status, "要导出的数据超过 " + std::to_string(kMaxExportRows) +
                                " 行，超出了 Excel 97-2003 工作表的上限，请先筛选后再分批导出！"};
        case ExportStatus::CellTooLong:
            break;
    }
    return {status, "有单元格超过 " + std::to_string(kMaxExportCellUnits) +
                        " 个字符，超出了 Excel 单元格的上限，无法导出！"};
}

// Names the row (its place in the exported list) and the column of the cell.
ExportOutcome cellTooLong(std::size_t row, const std::string& columnTitle) {
    return {ExportStatus::CellTooLong, "第 " + std::to_string(row + 1) + " 行的“" + columnTitle +
                                           "”超过 " + std::to_string(kMaxExportCellUnits) +
                                           " 个字符，超出了 Excel 单元格的上限，无法导出！"};
}

}  // namespace

ExportOutcome exportWorkbook(const fs::path& file, const std::vector<ExportRow>& rows,
                             const ExportProgress& progress) {
    return exportSheetWorkbook(
        file, resultListLayout(), rows.size(),
        [&rows](std::size_t r, std::size_t c) -> std::string_view { return rows[r][c]; }, progress);
}

ExportOutcome exportSheetWorkbook(const fs::path& file, const SheetLayout& layout,
                                  std::size_t rowCount, const SheetCellText& cellText,
                                  const ExportProgress& progress) {
    if (rowCount > kMaxExportRows) {
        return outcome(ExportStatus::TooManyRows);
    }
    std::uint64_t estimatedSize = 0;
    for (std::size_t r = 0; r < rowCount; ++r) {
        for (std::size_t c = 0; c < layout.titles.size(); ++c) {
            const std::size_t units = utf16Length(cellText(r, c));
            if (units > kMaxExportCellUnits) {
                return cellTooLong(r, layout.titles[c]);
            }
            estimatedSize += 2 * units + 16;
        }
    }
    if (estimatedSize > kMaxCompoundStreamSize) {
        return outcome(ExportStatus::WriteFailed);
    }

    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        return outcome(ExportStatus::CannotCreate);
    }
    const fs::path temporary = unusedSiblingPath(file);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) {
        return outcome(ExportStatus::CannotCreate);
    }

    bool written = false;
    try {
        std::string workbook = buildWorkbookStream(layout, rowCount, cellText, progress);
        // Keep the workbook a regular stream, as in files Excel writes itself, rather than
        // one in the mini stream; readers never look past the last sheet's end record.
        if (workbook.size() < kMiniStreamCutoff) {
            workbook.resize(kMiniStreamCutoff, '\0');
        }
        written = writeCompoundFile(out, {{u"Workbook", workbook}});
    } catch (const std::exception&) {
        written = false;
    }
    out.close();
    // On the disk before it takes the target's name, so the name never points at a file
    // the system has not yet written.
    if (!written || out.fail() || !flushFileToDisk(temporary)) {
        fs::remove(temporary, ec);
        return outcome(ExportStatus::WriteFailed);
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        // The target cannot be replaced (held open by another program, say); it stays as it was.
        fs::remove(temporary, ec);
        return outcome(ExportStatus::CannotCreate);
    }
    flushFolderToDisk(file.parent_path());
    return outcome(ExportStatus::Ok);
}

}  // namespace tarnelo
