#pragma once
// Which result rows a filter lets through: a word looked for in one column. The quick
// filters and the custom filter window are rules of this one kind; list models and the
// CLI only ask a rule about a row.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result_row.h"

namespace tarnelo {

// Position of the first occurrence of `word` in `text` that starts and ends on character
// boundaries of the UTF-8 text, or npos. Letter case is respected; an empty word occurs
// at position 0.
std::size_t findWholeCharacters(std::string_view text, std::string_view word);

// True when the cell holds the word as one contiguous run of whole characters,
// letter case respected. An empty cell never matches; an empty word matches every
// non-empty cell.
bool cellContainsWord(std::string_view cell, std::string_view word);

struct FilterRule {
    Column column = kColumnRecord;
    std::string word;
    // The row's label (the other cells of its list line) is looked in as well.
    bool alsoLabel = false;

    // The rule applied to the row's cell in `column` (and its label when asked); a column
    // outside the row passes nothing.
    bool matches(const ResultRow& row) const;

    bool operator==(const FilterRule&) const = default;
};

// The quick-filter radio buttons, left to right.
enum class QuickFilterButton : int {
    ShowAll = 0,   // 显示全部
    SignedRecord,  // 只显示已签收 (remark 已签收, as the blue rows show)
    SignRecord,    // 只显示签收
    Delivering,    // 只显示派件中 (state 派件中 or 派送中, as the red rows show)
    NotSigned,     // 只显示所有未签收（崔单专用）
};
inline constexpr int kQuickFilterButtonCount = 5;

// The rule behind a quick-filter button; none for 显示全部, which shows the full list
// instead of building a filtered one.
std::optional<FilterRule> quickFilterRule(QuickFilterButton button);

// The custom filter window looks for its word in the last-record column and in the label,
// so a parcel is found by the name or order number it was listed with.
FilterRule customFilterRule(std::string word);

// Items of the custom filter's combo box, in order, and the text it starts with.
inline constexpr std::array<std::string_view, 7> kCustomFilterWords = {
    "已到达", "已发出", "签收失败", "异常签收", "派件异常", "派送异常", "到达"};
inline constexpr std::string_view kCustomFilterStartWord = "已发出";

// Positions of the rows that pass, in list order.
std::vector<std::size_t> passingRowIndexes(std::span<const ResultRow> rows, const FilterRule& rule);

// The rows of the filtered list: copies of the passing rows in list order, each keeping
// its own cells and history. The filtered list draws every cell in the list's own
// colour, so the copies carry no cell colours.
std::vector<ResultRow> filteredListRows(std::span<const ResultRow> rows, const FilterRule& rule);

}  // namespace tarnelo
