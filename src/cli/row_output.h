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

// One JSON object on one line, without the line break: the cells, colours, carrier code,
// history, reminders and "error" (the network-error reason, or null). Bytes that are not
// UTF-8 (a number typed in another encoding) come out as U+FFFD; control characters (C0,
// DEL, C1) and bidirectional controls as \uXXXX. With `changed` given the object ends with
// "changed": true/false.
std::string jsonLine(const ResultRow& row, std::optional<bool> changed = std::nullopt);

// Backslash, tab, line feed and carriage return as \\, \t, \n, \r; any other control
// character (C0, DEL, C1) as U+FFFD, so no text from the service can steer the terminal.
std::string escapeCell(std::string_view cell);

std::string tsvHeaderLine();
std::string tsvLine(const ResultRow& row);

// Header and rows, columns padded to their display width and two columns apart;
// every line ends with "\n".
std::string tableText(const std::vector<ResultRow>& rows);

}  // namespace tarnelo::cli
