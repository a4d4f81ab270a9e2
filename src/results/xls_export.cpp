/*
 * Turns the shown result rows, or any sheet given by a layout and a cell-text callback, into an
 * .xls or .xlsx workbook and writes it through the atomic file writers. exportWorkbook and
 * exportLabelledWorkbook each build a layout and a cell callback and hand them to
 * exportSheetWorkbook. That function checks format support, row count, cell lengths and .xls
 * stream size before anything is written. Failures become ExportOutcome values whose messages come
 * from outcome(), cellTooLong() or tooManyRowsMessage(), with the writer's reason appended.
 */
#include "results/xls_export.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>

#include "engine/result_row.h"
#include "results/compound_file.h"
#include "results/durable_write.h"
#include "results/xls_workbook.h"
#include "results/xlsx_workbook.h"

namespace tarnelo {

namespace {

namespace fs = std::filesystem;

// Width of the label column, in 1/256 of a character: room for a name and an order number.
constexpr std::uint16_t kLabelColumnWidth = 24 * 256;

// Maps a status to its fixed user-facing message.
ExportOutcome outcome(ExportStatus status) {
    switch (status) {
        case ExportStatus::Ok:
            return {status, kExportOkMessage};
        case ExportStatus::CannotCreate:
            return {status, kExportCannotCreateMessage};
        case ExportStatus::WriteFailed:
            return {status, kExportWriteFailedMessage};
        case ExportStatus::TooManyRows:  // tooManyRowsMessage says how many
        case ExportStatus::CellTooLong:
            break;
    }
    return {status, "有单元格超过 " + std::to_string(kMaxExportCellUnits) +
                        " 个字符，超出了 Excel 单元格的上限，无法导出！"};
}

// Names the row (its place in the exported list) and the column of the cell.
ExportOutcome cellTooLong(std::size_t row, const std::string& columnTitle) {
    // The row is 1-based in the message, so row index 0 reads as 第 1 行.
    return {ExportStatus::CellTooLong, "第 " + std::to_string(row + 1) + " 行的“" + columnTitle +
                                           "”超过 " + std::to_string(kMaxExportCellUnits) +
                                           " 个字符，超出了 Excel 单元格的上限，无法导出！"};
}

}  // namespace

bool isXlsxName(const fs::path& file) {
    // Compared byte by byte as UTF-8, so that no name fails a conversion on the way.
    const std::u8string extension = file.extension().u8string();
    constexpr std::u8string_view kXlsx = u8".xlsx";
    // ASCII uppercase letters of the extension are lowered before comparing, so ".XLSX" and
    // ".Xlsx" match, while "a.xlsx.bak" does not because its extension is ".bak".
    return extension.size() == kXlsx.size() &&
           std::equal(extension.begin(), extension.end(), kXlsx.begin(), [](char8_t a, char8_t b) {
               return (a >= u8'A' && a <= u8'Z' ? static_cast<char8_t>(a - u8'A' + u8'a') : a) == b;
           });
}

std::size_t maxExportRows(const fs::path& file) {
    return isXlsxName(file) ? kMaxXlsxDataRows : kMaxExportRows;
}

std::string tooManyRowsMessage(const fs::path& file, std::size_t rows) {
    const std::string counts = "要导出的数据共 " + std::to_string(rows) + " 行，超过了 ";
    if (isXlsxName(file)) {
        return counts + "Excel 工作簿 (.xlsx) 的上限 " + std::to_string(kMaxXlsxDataRows) +
               " 行，请先筛选后再分批导出！";
    }
    return counts + "Excel 97-2003 工作簿 (.xls) 的上限 " + std::to_string(kMaxExportRows) +
           " 行，无法导出！请改为导出 Excel 工作簿 (.xlsx)，它可容纳 " +
           std::to_string(kMaxXlsxDataRows) + " 行。";
}

ExportOutcome exportWorkbook(const fs::path& file, const std::vector<ExportRow>& rows,
                             const ExportProgress& progress) {
    // Uses the seven-title result layout, with each cell read straight from rows[r][c].
    return exportSheetWorkbook(
        file, resultListLayout(), rows.size(),
        [&rows](std::size_t r, std::size_t c) -> std::string_view { return rows[r][c]; }, progress);
}

ExportOutcome exportLabelledWorkbook(const fs::path& file, const std::vector<ExportRow>& rows,
                                     const std::vector<std::string>& labels,
                                     const ExportProgress& progress) {
    // A label list holding only empty strings, or no entries at all, counts as unlabelled.
    const bool labelled = std::any_of(labels.begin(), labels.end(),
                                      [](const std::string& label) { return !label.empty(); });
    if (!labelled) {
        return exportWorkbook(file, rows, progress);
    }
    SheetLayout layout = resultListLayout();
    layout.titles.emplace_back(kLabelColumnTitle);
    // Columns up to G as in the seven-column sheet, then H.
    layout.widths.resize(kColumnCount, kOtherColumnWidth);
    // Appended after the kColumnCount widths, so the label column's width comes right after the
    // data columns.
    layout.widths.push_back(kLabelColumnWidth);
    return exportSheetWorkbook(
        file, layout, rows.size(),
        [&rows, &labels](std::size_t r, std::size_t c) -> std::string_view {
            // Columns past the row's cells read the row's label; a row beyond the end of `labels`
            // gets an empty cell.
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
    const bool xlsx = isXlsxName(file);
    // An .xlsx name is refused before any other check when this build cannot write .xlsx.
    if (xlsx && !xlsxSupported()) {
        return {ExportStatus::WriteFailed,
                std::string(kExportWriteFailedMessage) +
                    "此版本不能写入 Excel 工作簿 (.xlsx)，请改为导出 .xls 文件"};
    }
    // Checked before any cell is read, so nothing is scanned or written when the row count exceeds
    // the format's limit.
    if (rowCount > maxExportRows(file)) {
        return {ExportStatus::TooManyRows, tooManyRowsMessage(file, rowCount)};
    }
    std::uint64_t estimatedSize = 0;
    // Every cell is measured before writing, so one over-long cell anywhere rejects the whole
    // export with its row and column named.
    for (std::size_t r = 0; r < rowCount; ++r) {
        for (std::size_t c = 0; c < layout.titles.size(); ++c) {
            const std::size_t units = utf16Length(cellText(r, c));
            if (units > kMaxExportCellUnits) {
                return cellTooLong(r, layout.titles[c]);
            }
            // Rough size of the .xls stream: two bytes per UTF-16 unit plus 16 per cell, so 1,000
            // rows of seven 10-unit cells estimate 1,000 × 7 × 36 = 252,000 bytes.
            estimatedSize += 2 * units + 16;
        }
    }
    // Only the .xls compound stream has this limit; an estimate over it reports a plain write
    // failure.
    if (!xlsx && estimatedSize > kMaxCompoundStreamSize) {
        return outcome(ExportStatus::WriteFailed);
    }

    // An .xlsx workbook is written by name into a temporary path, and an .xls one as a single
    // compound-file stream into the writer's output; neither creates a missing folder.
    const std::optional<FileWriteError> failed =
        xlsx ? writeFileAtomicallyByName(
                   file,
                   [&](const fs::path& temporary, FileWriteError& error) {
                       return writeXlsxWorkbook(temporary, layout, rowCount, cellText, progress,
                                                error);
                   },
                   WriteOptions{.createFolder = false})
             : writeFileAtomically(
                   file,
                   [&](std::ostream& out) {
                       std::string workbook =
                           buildWorkbookStream(layout, rowCount, cellText, progress);
                       // Keep the workbook a regular stream, as in files Excel writes itself,
                       // rather than one in the mini stream; readers never look past the last
                       // sheet's end record.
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
        // The writer's reason, from writeFailureText, follows the fixed message.
        ExportOutcome result = outcome(status);
        result.message += writeFailureText(*failed);
        return result;
    }
    return outcome(ExportStatus::Ok);
}

}  // namespace tarnelo
