#pragma once
// The three shapes tarnelo-cli writes result rows in: JSON Lines, TSV and an aligned table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result_row.h"

namespace tarnelo::cli {

// "#RRGGBB", or nullopt for a cell in the list's own colour.
std::optional<std::string> colourText(std::optional<Rgb> colour);

// One JSON object on one line, without the line break. Bytes that are not UTF-8 (a number
// typed in another encoding) come out as U+FFFD.
std::string jsonLine(const ResultRow& row);

// Backslash, tab, line feed and carriage return as \\, \t, \n, \r.
std::string escapeCell(std::string_view cell);

std::string tsvHeaderLine();
std::string tsvLine(const ResultRow& row);

// Header and rows, columns padded to their display width and two columns apart;
// every line ends with "\n".
std::string tableText(const std::vector<ResultRow>& rows);

// "所有单号查询完毕--共查询：N个快递单号"
std::string summaryLine(int numberCount);

}  // namespace tarnelo::cli
