#include "net/list_encoding_guess.h"

#include <cstdint>
#include <utility>

#include "net/gb18030_codec.h"
#include "net/text.h"

namespace tarnelo {
namespace {

// A two-byte GB18030 character whose trail byte is an ASCII letter or digit: in text that
// is really UTF-8 this is a character split across a following "S" or "1".
constexpr int kSwallowedAsciiCost = 8;

bool isAsciiAlphanumeric(std::uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}

int characterCost(char32_t code) {
    if (code < 0x80) {
        return 0;
    }
    switch (code) {
        case 0x00A0:  // white space a typed list carries (see trimWhiteSpace)
        case 0x200B:
        case 0xFEFF:
        case 0x2028:  // line and paragraph separators, as pasted from some editors
        case 0x2029:
            return 0;
        default:
            break;
    }
    if (code <= 0x9F || (code >= 0x0300 && code <= 0x036F) || (code >= 0xE000 && code <= 0xF8FF)) {
        return 4;  // C1 controls, combining marks, private use
    }
    const unsigned sequence = gb18030TwoByteSequence(code);
    if (sequence == 0) {
        return 3;  // beyond GBK: other scripts, rare symbols, rare hanzi
    }
    const unsigned lead = sequence >> 8;
    const unsigned trail = sequence & 0xFF;
    if (trail < 0xA1) {
        return 2;  // GBK beyond GB2312: traditional and rare hanzi
    }
    if (lead == 0xA1 || lead == 0xA3 || (lead >= 0xB0 && lead <= 0xD7)) {
        return 0;  // CJK punctuation, full-width forms, level-1 hanzi
    }
    if (lead <= 0xA9 || (lead >= 0xD8 && lead <= 0xF7)) {
        return 1;  // GB2312's other symbols (kana, Greek, Cyrillic, box drawing), level 2
    }
    return 3;  // GBK's user-defined rows
}

// The cost of a text and its number of characters.
std::pair<long, long> costAndLength(std::string_view utf8) {
    long cost = 0;
    long length = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++length) {
        char32_t code = 0;
        const std::size_t size = decodeUtf8Character(utf8, pos, code);
        if (size == 0) {
            cost += 4;
            ++pos;
            continue;
        }
        cost += characterCost(code);
        pos += size;
    }
    return {cost, length};
}

// ASCII letters and digits that valid GB18030 `bytes` take as trail bytes.
long swallowedAscii(std::string_view bytes) {
    long count = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[pos]);
        if (lead <= 0x80 || pos + 1 >= bytes.size()) {
            ++pos;  // ASCII, or code page 936's euro sign
            continue;
        }
        const auto second = static_cast<std::uint8_t>(bytes[pos + 1]);
        if (second >= '0' && second <= '9') {
            pos += 4;
            continue;
        }
        count += isAsciiAlphanumeric(second) ? 1 : 0;
        pos += 2;
    }
    return count;
}

}  // namespace

bool utf8ReadingIsLikelier(std::string_view bytes, std::string_view gb18030Text) {
    auto [gbCost, gbLength] = costAndLength(gb18030Text);
    gbCost += kSwallowedAsciiCost * swallowedAscii(bytes);
    const auto [utf8Cost, utf8Length] = costAndLength(bytes);
    return std::pair(utf8Cost, utf8Length) < std::pair(gbCost, gbLength);
}

}  // namespace tarnelo
