#pragma once
// Rows copied from a results list as a spreadsheet takes them: tab-separated plain text,
// one line per row, and the same rows as an HTML table. A paste into a spreadsheet fills
// one cell per column. When any of the rows has a label, every row carries a label cell
// right after the waybill number, where the lists show it (as tarnelo-cli's table does for
// a labelled list); otherwise the rows keep their seven cells.

#include <QString>
#include <vector>

#include "engine/result_row.h"

class QMimeData;

namespace tarnelo {

// One line per row, cells separated by tabs, lines separated by "\n" (the clipboard of
// Windows gets "\r\n" from Qt). A cell holding a tab, a line break or a double quote is quoted
// as spreadsheets quote it: in double quotes, inner quotes doubled.
QString rowsAsTabSeparatedText(const std::vector<ResultRow>& rows);

// The same rows as an HTML table, one <td> per cell, line breaks inside a cell as <br>.
QString rowsAsHtmlTable(const std::vector<ResultRow>& rows);

// Both, ready for the clipboard (text/plain and text/html). The caller owns the result.
QMimeData* rowsClipboardData(const std::vector<ResultRow>& rows);

}  // namespace tarnelo
