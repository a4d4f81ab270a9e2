#pragma once
// Writing a sheet as an Office Open XML workbook (.xlsx) with libxlsxwriter: the sheets
// "Sheet1", "Sheet2" and "Sheet3"; Sheet1 holds the title row (bold 12-point 宋体, Text
// format, 51 points high) and one row of text cells per data row, with the column widths
// of the .xls export.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "results/durable_write.h"
#include "results/sheet_layout.h"

namespace tarnelo {

// Rows below the title row that an .xlsx sheet holds (1,048,576 rows in all).
inline constexpr std::size_t kMaxXlsxDataRows = 1048575;

// Whether the workbook writer is part of this build.
bool xlsxSupported();

// The column width an .xlsx file states for a .xls width (1/256 of a character, cell
// padding included), in characters as Excel shows them: the padding of 5 pixels taken off
// at the default 7 pixels per character, so both files show the column equally wide.
double xlsxColumnWidth(std::uint16_t xlsWidth);

// Writes the workbook to `file` (created or truncated). The caller keeps within the
// sheet's limits. False on failure, with `error.code` (the system's error, when known) and
// `error.reason` (English) set.
bool writeXlsxWorkbook(const std::filesystem::path& file, const SheetLayout& layout,
                       std::size_t dataRows, const SheetCellText& cellText,
                       const std::function<void(std::size_t, std::size_t)>& progress,
                       FileWriteError& error);

}  // namespace tarnelo
