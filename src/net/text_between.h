#pragma once
// Cuts the text found between two markers.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnelo {

// In a marker, this text stands for a double quote, so markers can carry one.
inline constexpr std::string_view kQuoteMarker = "#引号";

// The text with every kQuoteMarker replaced by a double quote.
std::string expandQuoteMarker(std::string_view text);

// The text strictly between the first startMarker at or after startPosition (a byte
// offset) and the first endMarker after it; empty when either marker is missing.
// ignoreCase compares ASCII letters without regard to case; other characters exactly.
std::string textBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, std::size_t startPosition = 0,
                        bool ignoreCase = false);

// Position of the first occurrence of word at or after from, or npos. Letter case is
// ignored for ASCII letters only, so a match never starts inside a UTF-8 character.
std::size_t findText(std::string_view text, std::string_view word, std::size_t from,
                     bool ignoreCase);

// ASCII lower-casing; every other byte stays as it is.
std::string asciiLower(std::string_view text);

}  // namespace tarnelo
