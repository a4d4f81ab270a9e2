#pragma once
// The BIFF8 "Workbook" stream of an exported result list: the sheets "Sheet1", "Sheet2" and
// "Sheet3"; Sheet1 has the seven column titles in row 1 (bold 12-point 宋体, Text format,
// centred, 51 points high) and one row of text cells per result row below it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/text.h"  // utf16Length, the length of toUtf16
#include "results/sheet_layout.h"

namespace tarnelo {

using SheetRow = std::array<std::string, 7>;

// Widths of columns A to F in 1/256 of the width of the digit zero; G and beyond get
// kOtherColumnWidth.
inline constexpr std::array<std::uint16_t, 6> kColumnWidths = {1824, 6176, 5952, 3808, 19840, 5344};
inline constexpr std::uint16_t kOtherColumnWidth = 2304;
inline constexpr std::uint16_t kTitleRowHeight = 1020;  // twips: 51 points
inline constexpr std::size_t kMaxBiffRecordData = 8224;

// UTF-8 to UTF-16; every byte that is not part of a valid UTF-8 sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);

// Builds the Workbook stream. Every non-empty cell becomes a text cell (shared string);
// an empty cell is a blank cell that keeps the Text format. `progress`, when set, is called
// after each data row with (rows done, rows in total). The caller keeps within the sheet's
// limits: at most 65,535 rows, at most 32,767 UTF-16 units per cell.
std::string buildWorkbookStream(const std::vector<SheetRow>& rows,
                                const std::function<void(std::size_t, std::size_t)>& progress = {});

// The same stream for any sheet layout: `dataRows` rows below the title row, with as many
// columns as the layout has titles.
std::string buildWorkbookStream(const SheetLayout& layout, std::size_t dataRows,
                                const SheetCellText& cellText,
                                const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace tarnelo
