#pragma once
// Columns a text takes on a terminal: East Asian wide and fullwidth characters take two,
// combining marks none, everything else one.

#include <cstddef>
#include <string_view>

namespace tarnelo::cli {

// UTF-8 text; a byte that does not start a valid sequence counts as one column.
std::size_t displayWidth(std::string_view text);

}  // namespace tarnelo::cli
