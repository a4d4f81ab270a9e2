/*
 * Marker-based substring cutting: expandQuoteMarker turns each quote marker into a double quote,
 * findText searches plainly or with ASCII-only case folding, and textBetween expands both markers,
 * finds the start and then the end after it.
 */
#include "net/text_between.h"

#include <algorithm>

namespace tarnelo {
namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string expandQuoteMarker(std::string_view marker) {
    std::string result;
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = marker.find(kQuoteMarker, pos);
        if (hit == std::string_view::npos) {
            result.append(marker.substr(pos));
            return result;
        }
        result.append(marker.substr(pos, hit - pos));
        result.push_back('"');
        pos = hit + kQuoteMarker.size();
    }
}

std::string asciiLower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), lowerAscii);
    return result;
}

std::size_t findText(std::string_view text, std::string_view word, std::size_t from,
                     bool ignoreCase) {
    // A start past the end gives npos instead of building an out-of-range iterator.
    if (from > text.size()) {
        return std::string_view::npos;
    }
    if (!ignoreCase) {
        return text.find(word, from);
    }
    const auto hit =
        std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), word.begin(),
                    word.end(), [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
    // std::search returns its start for an empty word, so an empty word matches at from; only a
    // nonempty word reaching text.end() is a miss.
    return hit == text.end() && !word.empty() ? std::string_view::npos
                                              : static_cast<std::size_t>(hit - text.begin());
}

std::string textBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, std::size_t startPosition, bool ignoreCase) {
    const std::string start = expandQuoteMarker(startMarker);
    const std::string end = expandQuoteMarker(endMarker);
    const std::size_t startHit = findText(text, start, startPosition, ignoreCase);
    if (startHit == std::string_view::npos) {
        return {};
    }
    // The end search starts after the whole start marker, so the two never overlap: in "a[b]c"
    // with "[" and "]" the start hits 1, from is 2, the end hits 3 and the result is "b".
    const std::size_t from = startHit + start.size();
    const std::size_t endHit = findText(text, end, from, ignoreCase);
    if (endHit == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(from, endHit - from));
}

}  // namespace tarnelo
