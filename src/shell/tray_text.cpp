/*
 * Measures and cuts tray texts in GBK bytes by walking the string one character at a time through
 * characterAt, which both functions share so that the count and the cut always agree on each
 * character's size.
 */
#include "shell/tray_text.h"

namespace tarnelo {

namespace {

// The GBK bytes of the character starting at `index` and the UTF-16 units it spans.
struct CharacterSize {
    int bytes;
    int units;
};

CharacterSize characterAt(const QString& text, qsizetype index) {
    const QChar unit = text.at(index);
    if (unit.unicode() < 0x80) {
        return {1, 1};
    }
    // A high surrogate followed by a low one is one character outside the BMP and counts four
    // bytes; a lone surrogate, like any other non-ASCII unit, falls to the two-byte case.
    if (unit.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        return {4, 2};
    }
    return {2, 1};
}

}  // namespace

int gbkByteCount(const QString& text) {
    int bytes = 0;
    for (qsizetype index = 0; index < text.size();) {
        const CharacterSize size = characterAt(text, index);
        bytes += size.bytes;
        index += size.units;
    }
    return bytes;
}

QString cutToGbkBytes(const QString& text, int maxBytes) {
    int bytes = 0;
    qsizetype index = 0;
    while (index < text.size()) {
        const CharacterSize size = characterAt(text, index);
        // Stops before the first character that would pass the limit: "ab中" with maxBytes 3 keeps
        // "ab" (1 + 1, then 2 more would make 4), and maxBytes 0 or less gives an empty string.
        if (bytes + size.bytes > maxBytes) {
            break;
        }
        bytes += size.bytes;
        index += size.units;
    }
    return text.left(index);
}

}  // namespace tarnelo
