#pragma once
// Rows shared by the workbook tests: cells that are awkward for a spreadsheet writer, and a
// parcel with more events than a .xls sheet holds.

#include <string>
#include <vector>

#include "engine/result_row.h"
#include "results/xls_export.h"

namespace tarnelo::testing {

// Quotes, markup, line breaks, a formula, invalid UTF-8, characters beyond the BMP and a
// cell of the longest length a workbook takes.
inline const std::vector<ExportRow>& awkwardExportRows() {
    static const std::vector<ExportRow> rows = {
        {"1", "YT2045857126413", "2024-05-06 18:31:20", "圆通速递",
         "【杭州市】快件已由“菜鸟驿站”代收，取件码 5-2-301", "已签收", "已签收"},
        {"2", "SF1402457723318", "", "顺丰速运", R"(It's "quoted", <tag> & more)", "派送中", ""},
        {"3", "line\nbreak", "2024-05-06\r\n10:00", "=1+2", "\x80 bad \xFF bytes", "😀 𠮷", "@"},
        {"4", "", "", "", std::string(kMaxExportCellUnits, 'z'), "", ""},
    };
    return rows;
}

// A parcel with `count` events, "第 N 条记录" each.
inline ResultRow manyEvents(int count) {
    ResultRow row;
    row.cells[kColumnNumber] = "YT70000";
    row.cells[kColumnCarrier] = "圆通速递";
    row.cells[kColumnState] = "运输中";
    for (int i = 1; i <= count; ++i) {
        row.history.push_back("2026-12-10 09:30:00 第 " + std::to_string(i) + " 条记录");
    }
    return row;
}

}  // namespace tarnelo::testing
