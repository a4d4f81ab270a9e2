/*
 * Counts the terminal columns a UTF-8 text takes by decoding it one character at a time and
 * looking each code point up in two sorted range tables, one for zero-width characters and one for
 * wide ones.
 */
#include "cli/display_width.h"

#include "net/text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tarnelo::cli {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide (W) and Fullwidth (F) blocks, sorted.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},   {0x274C, 0x274E},   {0x2753, 0x2757},
    {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

// Combining marks and zero-width characters.
constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// Binary search: upper_bound finds the first range starting after c, so the range just before it
// is the only one that can hold c. For 0x4E2D it returns {0xA000, 0xA4CF}; the range before is
// {0x4E00, 0x9FFF}, which holds it. For 0x41 it returns begin, so the result is false. The tables
// must stay sorted and must not overlap.
template <std::size_t N>
bool inRanges(const Range (&ranges)[N], char32_t c) {
    const auto it =
        std::upper_bound(std::begin(ranges), std::end(ranges), c,
                         [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8Character(text, pos, c);
        // An invalid byte counts as one column and moves one byte on, so the loop always advances.
        if (length == 0) {
            width += 1;
            pos += 1;
            continue;
        }
        pos += length;
        // The zero-width table is checked first, and its characters add no columns.
        if (inRanges(kZero, c)) {
            continue;
        }
        width += inRanges(kWide, c) ? 2 : 1;
    }
    return width;
}

}  // namespace tarnelo::cli
