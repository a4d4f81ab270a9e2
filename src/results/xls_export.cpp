#include "results/xls_export.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>

#include "engine/result_row.h"
#include "results/compound_file.h"
#include "results/durable_write.h"
#include "results/xls_workbook.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

// Width of the label column, in 1/256 of a character: room for a name and an order number.
constexpr std::uint16_t kLabelColumnWidth = 24 * 256;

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

ExportOutcome exportLabelledWorkbook(const fs::path& file, const std::vector<ExportRow>& rows,
                                     const std::vector<std::string>& labels,
                                     const ExportProgress& progress) {
    const bool labelled = std::any_of(labels.begin(), labels.end(),
                                      [](const std::string& label) { return !label.empty(); });
    if (!labelled) {
        return exportWorkbook(file, rows, progress);
    }
    SheetLayout layout = resultListLayout();
    layout.titles.emplace_back(kLabelColumnTitle);
    // Columns up to G as in the seven-column sheet, then H.
    layout.widths.resize(kColumnCount, kOtherColumnWidth);
    layout.widths.push_back(kLabelColumnWidth);
    return exportSheetWorkbook(
        file, layout, rows.size(),
        [&rows, &labels](std::size_t r, std::size_t c) -> std::string_view {
            if (c < rows[r].size()) {
                return rows[r][c];
            }
            return r < labels.size() ? std::string_view(labels[r]) : std::string_view();
        },
        progress);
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

    const std::optional<FileWriteError> failed = writeFileAtomically(
        file,
        [&](std::ostream& out) {
            std::string workbook = buildWorkbookStream(layout, rowCount, cellText, progress);
            // Keep the workbook a regular stream, as in files Excel writes itself, rather
            // than one in the mini stream; readers never look past the last sheet's end record.
            if (workbook.size() < kMiniStreamCutoff) {
                workbook.resize(kMiniStreamCutoff, '\0');
            }
            return writeCompoundFile(out, {{u"Workbook", workbook}});
        },
        WriteOptions{.createFolder = false});
    if (failed) {
        // Writing itself failed (disk full, say), or the file could not be made or put in
        // place; either way the target stays as it was.
        const ExportStatus status = failed->stage == WriteStage::Write ? ExportStatus::WriteFailed
                                                                       : ExportStatus::CannotCreate;
        ExportOutcome result = outcome(status);
        result.message += writeFailureText(*failed);
        return result;
    }
    return outcome(ExportStatus::Ok);
}

}  // namespace tarnelo
