#pragma once
// Saving the shown result rows as an Excel workbook: an Office Open XML workbook when the
// name ends in ".xlsx" (any case), otherwise an Excel 97-2003 workbook (.xls). Both hold the
// same sheets, cells and column widths.
//
// The workbook has the sheets "Sheet1", "Sheet2", "Sheet3"; Sheet1 carries the seven column
// titles in row 1 and one text row per result row below it. The file is written as
// durable_write.h writes every file (beside the target, renamed into place; links followed,
// special files refused, permissions kept), so a failed export never leaves a half-written
// file and never destroys the file it was to replace. The folder must exist.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "results/sheet_layout.h"

namespace tarnelo {

enum class ExportStatus {
    Ok,            // "恭喜您，导出成功！"
    CannotCreate,  // "数据库连接失败！<reason>": the file cannot be created or replaced there
    WriteFailed,  // "导出数据失败！<reason>": writing the workbook failed (disk full, too large)
    TooManyRows,  // more data rows than a sheet holds; nothing written
    CellTooLong,  // a cell longer than a cell holds; nothing written
};

struct ExportOutcome {
    ExportStatus status = ExportStatus::Ok;
    // The user-facing text for every status, UTF-8. A failure of the system names its
    // reason after the message: "导出数据失败！磁盘已满", "数据库连接失败！文件夹不存在".
    std::string message;
};

inline constexpr std::size_t kMaxExportRows = 65535;       // .xls data rows below the title row
inline constexpr std::size_t kMaxExportCellUnits = 32767;  // UTF-16 code units per cell

inline constexpr const char* kExportOkMessage = "恭喜您，导出成功！";
inline constexpr const char* kExportCannotCreateMessage = "数据库连接失败！";
inline constexpr const char* kExportWriteFailedMessage = "导出数据失败！";

// Whether `file` is written as an .xlsx workbook: its extension is ".xlsx" in any case.
bool isXlsxName(const std::filesystem::path& file);

// Data rows below the title row that the workbook `file` names can hold: 65,535 in a .xls
// workbook, 1,048,575 in an .xlsx one.
std::size_t maxExportRows(const std::filesystem::path& file);

// The refusal of `rows` data rows that do not fit the workbook `file` names; for a .xls
// name it suggests .xlsx. Exports return it (TooManyRows) before anything is written.
std::string tooManyRowsMessage(const std::filesystem::path& file, std::size_t rows);

using ExportRow = std::array<std::string, 7>;
using ExportProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes `rows` (seven UTF-8 cells each, in column order, sequence numbers included) as text
// cells under the title row of Sheet1 and replaces `file` with the result. Cell texts are
// written as they are: quotes, commas, line breaks and any character; an empty cell stays
// empty. `progress`, when set, is called after each row is laid out with (rows done, rows in
// total); it is not called for an empty list.
ExportOutcome exportWorkbook(const std::filesystem::path& file, const std::vector<ExportRow>& rows,
                             const ExportProgress& progress = {});

// The title of the label column, after the seven (H).
inline constexpr const char* kLabelColumnTitle = "标签";

// exportWorkbook with each row's label (`labels` one per row, "" for none): when some row
// has a label, an eighth column "标签" (H) holds them; when none has, the workbook is
// byte for byte the one exportWorkbook writes.
ExportOutcome exportLabelledWorkbook(const std::filesystem::path& file,
                                     const std::vector<ExportRow>& rows,
                                     const std::vector<std::string>& labels,
                                     const ExportProgress& progress = {});

// The same export for a sheet of another layout (the full-history export): `rowCount` data
// rows whose cells `cellText` gives, with the same checks, messages and atomic replacement.
ExportOutcome exportSheetWorkbook(const std::filesystem::path& file, const SheetLayout& layout,
                                  std::size_t rowCount, const SheetCellText& cellText,
                                  const ExportProgress& progress = {});

}  // namespace tarnelo
