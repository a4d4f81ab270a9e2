/*
 * Decides which result rows a filter rule lets through. It looks for the rule's word in one cell,
 * and in the row's label when the rule asks, and accepts only hits that start and end on UTF-8
 * character boundaries. findWholeCharacters does the byte search, and cellContainsWord and
 * FilterRule::matches build on it. passingRowIndexes and filteredListRows apply one rule across a
 * whole list, keeping list order.
 */
#include "results/filter_rule.h"

#include <cstdint>

namespace tarnelo {
namespace {

// A UTF-8 continuation byte (10xxxxxx) never begins a character.
bool isCharacterBoundary(std::string_view text, std::size_t pos) {
    // A position at or past the end counts as a boundary, so a word that ends the text can still
    // match.
    return pos >= text.size() || (static_cast<std::uint8_t>(text[pos]) & 0xC0) != 0x80;
}

}  // namespace

std::size_t findWholeCharacters(std::string_view text, std::string_view word) {
    std::size_t pos = text.find(word);
    while (pos != std::string_view::npos &&
           !(isCharacterBoundary(text, pos) && isCharacterBoundary(text, pos + word.size()))) {
        // A hit that splits a character is skipped by searching again one byte later, so
        // overlapping later hits are still tried.
        pos = text.find(word, pos + 1);
    }
    return pos;
}

bool cellContainsWord(std::string_view cell, std::string_view word) {
    // Without the empty check, an empty word would match an empty cell, since find reports
    // position 0 there.
    return !cell.empty() && findWholeCharacters(cell, word) != std::string_view::npos;
}

bool FilterRule::matches(const ResultRow& row) const {
    // Guards the cell index: a rule with such a column passes no row at all.
    if (column < 0 || column >= kColumnCount) {
        return false;
    }
    return cellContainsWord(row.cells[static_cast<std::size_t>(column)], word) ||
           (alsoLabel && cellContainsWord(row.label, word));
}

std::optional<FilterRule> quickFilterRule(QuickFilterButton button) {
    switch (button) {
        case QuickFilterButton::ShowAll:
            return std::nullopt;
        case QuickFilterButton::SignedRecord:
            return FilterRule{kColumnRemark, "已签收"};
        case QuickFilterButton::SignRecord:
            return FilterRule{kColumnRecord, "签收"};
        case QuickFilterButton::Delivering:
            // One character covers both 派件中 and 派送中.
            return FilterRule{kColumnState, "派"};
        case QuickFilterButton::NotSigned:
            return FilterRule{kColumnRemark, "未签收"};
    }
    return std::nullopt;
}

FilterRule customFilterRule(std::string word) {
    return FilterRule{kColumnRecord, std::move(word), true};
}

std::vector<std::size_t> passingRowIndexes(std::span<const ResultRow> rows,
                                           const FilterRule& rule) {
    std::vector<std::size_t> passing;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rule.matches(rows[i])) {
            passing.push_back(i);
        }
    }
    return passing;
}

std::vector<ResultRow> filteredListRows(std::span<const ResultRow> rows, const FilterRule& rule) {
    std::vector<ResultRow> copies;
    for (const ResultRow& row : rows) {
        if (rule.matches(row)) {
            ResultRow& copy = copies.emplace_back(row);
            copy.colours.fill(std::nullopt);
        }
    }
    return copies;
}

}  // namespace tarnelo
