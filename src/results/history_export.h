#pragma once
// The full-history export: an Excel workbook (.xls, or .xlsx by the name) with one row per
// tracking event of the given result rows (运单号, 快递公司, 时间, 记录, 最后状态), written
// by the same writers, with the same checks and messages, as the result-list export.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/result_row.h"
#include "results/xls_export.h"

namespace tarnelo {

inline constexpr std::array<const char*, 5> kHistoryColumnTitles = {"运单号", "快递公司", "时间",
                                                                    "记录", "最后状态"};

using HistorySheetRow = std::array<std::string, 5>;

// One sheet row per history line of each row, rows and events in their order. A history
// line is "date time record": 时间 is the line up to its second space, 记录 the rest. A row
// without events (not found, network error) gives one sheet row with its 最后记录 text and
// an empty 时间, so every exported number appears. 快递公司 and 最后状态 are the row's cells.
std::vector<HistorySheetRow> historySheetRows(const std::vector<ResultRow>& rows);

// Writes historySheetRows(rows) under the five titles and replaces `file` with it.
// `progress` counts sheet rows.
ExportOutcome exportHistoryWorkbook(const std::filesystem::path& file,
                                    const std::vector<ResultRow>& rows,
                                    const ExportProgress& progress = {});

}  // namespace tarnelo
