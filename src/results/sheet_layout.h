#pragma once
// What the first sheet of an exported workbook holds: its title row, column widths and
// where each data cell's text comes from. Kept apart from the workbook writer so callers of
// the export need not see the writer's own constants.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelo {

// What Sheet1's title row holds and how wide its columns are.
struct SheetLayout {
    std::vector<std::string> titles;          // one per column, in column order
    std::vector<std::uint16_t> widths;        // columns from A; the writer sizes any further ones
    std::size_t leftAlignedTitle = SIZE_MAX;  // this title is aligned left, the others centred
};

// The layout of the result list: the seven column titles, 最后记录 aligned left.
const SheetLayout& resultListLayout();

// The text of a data cell (row and column from 0); the view must stay valid until the
// stream is built.
using SheetCellText = std::function<std::string_view(std::size_t row, std::size_t column)>;

}  // namespace tarnelo
