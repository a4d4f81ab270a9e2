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
// DEL, C1) and bidirectional controls as \uXXXX. Then "label" (null when the row has none)
// and "stale" (疑似滞留); with `changed` given the object ends with "changed": true/false.
std::string jsonLine(const ResultRow& row, bool stale, std::optional<bool> changed = std::nullopt);

// Backslash, tab, line feed and carriage return as \\, \t, \n, \r; any other control
// character (C0, DEL, C1) as U+FFFD, so no text from the service can steer the terminal.
std::string escapeCell(std::string_view cell);

// With `labelled` (some row of the list has a label) a last column 标签 follows the seven;
// without, the lines are the seven columns alone.
std::string tsvHeaderLine(bool labelled = false);
std::string tsvLine(const ResultRow& row, bool labelled = false);

// Header and rows, columns padded to their display width and two columns apart;
// every line ends with "\n". `labelled` as for TSV.
std::string tableText(const std::vector<ResultRow>& rows, bool labelled = false);

}  // namespace tarnelo::cli
