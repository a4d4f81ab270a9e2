/*
 * Turns result rows into the full-history sheet and writes it. historySheetRows flattens each row
 * into one sheet row per history line. exportHistoryWorkbook hands the finished table, with a
 * fixed layout, to exportSheetWorkbook, whose cell callback reads it by row and column.
 */
#include "results/history_export.h"

#include <string_view>

namespace tarnelo {

namespace {

// Widths follow the result list's columns of the same content.
const SheetLayout& historyLayout() {
    // A function-local static, built on first use and then shared by every later export.
    static const SheetLayout layout{
        .titles = {kHistoryColumnTitles.begin(), kHistoryColumnTitles.end()},
        .widths = {6176, 3808, 5952, 19840, 5344},
        .leftAlignedTitle = 3,
    };
    return layout;
}

}  // namespace

std::vector<HistorySheetRow> historySheetRows(const std::vector<ResultRow>& rows) {
    std::vector<HistorySheetRow> sheet;
    for (const ResultRow& row : rows) {
        const std::string& number = row.cells[kColumnNumber];
        const std::string& carrier = row.cells[kColumnCarrier];
        const std::string& state = row.cells[kColumnState];
        if (row.history.empty()) {
            sheet.push_back(
                {number, carrier, row.cells[kColumnTime], row.cells[kColumnRecord], state});
            continue;
        }
        for (const std::string& line : row.history) {
            const std::string_view text = line;
            const std::size_t first = text.find(' ');
            const std::size_t second =
                first == std::string_view::npos ? first : text.find(' ', first + 1);
            // Example: "d1 t1 more text" gives first 2 and second 5, so 时间 is "d1 t1" and 记录 is
            // "more text". With one space or none, second is npos: substr then keeps the whole
            // line as 时间 and 记录 stays empty.
            std::string time(text.substr(0, second));
            std::string record =
                second == std::string_view::npos ? std::string() : line.substr(second + 1);
            sheet.push_back({number, carrier, std::move(time), std::move(record), state});
        }
    }
    return sheet;
}

ExportOutcome exportHistoryWorkbook(const std::filesystem::path& file,
                                    const std::vector<ResultRow>& rows,
                                    const ExportProgress& progress) {
    const std::vector<HistorySheetRow> sheet = historySheetRows(rows);
    // The lambda refers to sheet by reference, and sheet lives until exportSheetWorkbook returns.
    return exportSheetWorkbook(
        file, historyLayout(), sheet.size(),
        [&sheet](std::size_t r, std::size_t c) -> std::string_view { return sheet[r][c]; },
        progress);
}

}  // namespace tarnelo
