/*
 * Byte-level UTF-8 helpers on std::string_view: blank and white-space trimming, blank removal,
 * validation, repair, UTF-16 counting, encoding and percent-encoding. decodeUtf8Character is the
 * one decoder; validUtf8Length adds an ASCII fast path to it, isValidUtf8 and toValidUtf8 build on
 * validUtf8Length, and utf16Length calls the decoder directly. Blanks and white space are matched
 * as byte sequences at any offset, with no check that a match starts on a character boundary.
 */
#include "net/text.h"

#include <cstdint>
#include <cstring>

namespace tarnelo {
namespace {

// Sets length only on a match, so callers read it only after true: 1 byte for a half-width space,
// 3 for a full-width one.
bool startsWithBlank(std::string_view text, std::size_t pos, std::size_t& length) {
    if (pos < text.size() && text[pos] == ' ') {
        length = 1;
        return true;
    }
    if (text.substr(pos, kFullWidthSpace.size()) == kFullWidthSpace) {
        length = kFullWidthSpace.size();
        return true;
    }
    return false;
}

// Mirror of startsWithBlank for the bytes ending just before end; the end >= checks keep the
// subtraction from wrapping below zero.
bool endsWithBlank(std::string_view text, std::size_t end, std::size_t& length) {
    if (end >= 1 && text[end - 1] == ' ') {
        length = 1;
        return true;
    }
    if (end >= kFullWidthSpace.size() &&
        text.substr(end - kFullWidthSpace.size(), kFullWidthSpace.size()) == kFullWidthSpace) {
        length = kFullWidthSpace.size();
        return true;
    }
    return false;
}

// The white space trimWhiteSpace removes, as UTF-8.
constexpr std::string_view kWhiteSpace[] = {" ",        "\t",           "\xE3\x80\x80",
                                            "\xC2\xA0", "\xE2\x80\x8B", "\xEF\xBB\xBF"};

// Byte count of the first kWhiteSpace entry found at pos, or 0; at the end of the text every
// substring is empty and matches no entry, which ends the trimming loops.
std::size_t whiteSpaceAt(std::string_view text, std::size_t pos) {
    for (const std::string_view space : kWhiteSpace) {
        if (text.substr(pos, space.size()) == space) {
            return space.size();
        }
    }
    return 0;
}

std::size_t whiteSpaceBefore(std::string_view text, std::size_t end) {
    for (const std::string_view space : kWhiteSpace) {
        if (end >= space.size() && text.substr(end - space.size(), space.size()) == space) {
            return space.size();
        }
    }
    return 0;
}

}  // namespace

std::string trimWhiteSpace(std::string_view text) {
    while (const std::size_t length = whiteSpaceAt(text, 0)) {
        text.remove_prefix(length);
    }
    while (const std::size_t length = whiteSpaceBefore(text, text.size())) {
        text.remove_suffix(length);
    }
    return std::string(text);
}

// Callers must pass pos inside s, since the lead byte is read unchecked. Example: E3 80 80 gives
// 0x3, then (0x3<<6)|0 = 0xC0, then (0xC0<<6)|0 = 0x3000 with length 3; C0 80 decodes to 0, below
// the minimum 0x80, so it gives 0.
std::size_t decodeUtf8Character(std::string_view s, std::size_t pos, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > s.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and UTF-16 surrogates, none of which the lead
    // byte alone rules out.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Leading blanks go first, then trailing ones only down to begin, so an all-blank text gives an
// empty string.
std::string trimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    std::size_t length = 0;
    while (begin < end && startsWithBlank(text, begin, length)) {
        begin += length;
    }
    while (end > begin && endsWithBlank(text.substr(0, end), end, length)) {
        end -= length;
    }
    return std::string(text.substr(begin, end - begin));
}

namespace {

// A full-width space is matched at any byte offset: in E3 E3 80 80 80 80 one pass drops the middle
// E3 80 80 and leaves E3 80 80, which the next pass drops.
std::string removeBlanksOnce(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    std::size_t length = 0;
    while (pos < text.size()) {
        if (startsWithBlank(text, pos, length)) {
            pos += length;
        } else {
            out.push_back(text[pos++]);
        }
    }
    return out;
}

}  // namespace

std::string removeBlanks(std::string_view text) {
    // Taking a full-width space out of bytes that are no valid UTF-8 can join the bytes on
    // either side into a new one: repeat until none is left.
    std::string out = removeBlanksOnce(text);
    for (std::string again = removeBlanksOnce(out); again.size() != out.size();
         again = removeBlanksOnce(out)) {
        out = std::move(again);
    }
    return out;
}

bool containsText(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

std::string toValidUtf8(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) {
        bytes = bytes.substr(0, nul);
    }
    std::string out;
    out.reserve(bytes.size());
    // Valid stretches go over whole; each stray byte between them becomes U+FFFD.
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t valid = validUtf8Length(bytes.substr(pos));
        out.append(bytes.substr(pos, valid));
        pos += valid;
        // validUtf8Length stopped on an invalid byte here: one U+FFFD replaces just that byte and
        // decoding restarts after it, so a FF FE b becomes a, two U+FFFD, b.
        if (pos < bytes.size()) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++pos;
        }
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8Character(utf8, pos, code);
        // Example: "a" plus a 4-byte emoji gives 1 + 2 = 3 units; an invalid byte returns length
        // 0, counts one unit and moves one byte on.
        units += length == 4 ? 2 : 1;
        pos += length == 0 ? 1 : length;
    }
    return units;
}

bool isValidUtf8(std::string_view bytes) {
    return validUtf8Length(bytes) == bytes.size();
}

std::size_t validUtf8Length(std::string_view bytes) {
    // Pages are mostly ASCII: eight bytes at a time while none has its high bit set.
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t pos = 0;
    char32_t code = 0;
    while (pos < bytes.size()) {
        std::uint64_t word = 0;
        // The fast path needs eight whole bytes left; a shorter tail, or a word holding a byte of
        // 0x80 or above, goes through the decoder one character at a time.
        if (bytes.size() - pos >= sizeof word) {
            std::memcpy(&word, bytes.data() + pos, sizeof word);
            if ((word & kHighBits) == 0) {
                pos += sizeof word;
                continue;
            }
        }
        const std::size_t length = decodeUtf8Character(bytes, pos, code);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    // The offset of the first invalid sequence, which equals bytes.size() when all bytes are
    // valid.
    return pos;
}

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                (b >= '0' && b <= '9') || b == '-' || b == '.' || b == '_' ||
                                b == '~';
        if (unreserved) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // High nibble then low: a space 0x20 becomes %20, and the two bytes C3 A9 of é become
            // %C3%A9.
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

// Uses the shortest form for the value's range; U+3000 falls in the three-byte branch and gives E3
// 80 80.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace tarnelo
