#include "net/list_text.h"

#include <algorithm>
#include <cstdint>

#include "net/gb18030_codec.h"
#include "net/list_encoding_guess.h"
#include "net/text.h"

namespace tarnelo {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// UTF-16 without its BOM; an unpaired surrogate or an odd last byte becomes U+FFFD.
ListText decodeUtf16(std::string_view bytes, bool bigEndian) {
    ListText result;
    result.encoding = bigEndian ? ListEncoding::Utf16Be : ListEncoding::Utf16Le;
    result.text.reserve(bytes.size());
    const auto unit = [&](std::size_t pos) {
        const auto first = static_cast<std::uint8_t>(bytes[pos]);
        const auto second = static_cast<std::uint8_t>(bytes[pos + 1]);
        return static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::size_t pos = 0;
    for (; pos + 1 < bytes.size(); pos += 2) {
        const char16_t u = unit(pos);
        if (u >= 0xD800 && u <= 0xDBFF && pos + 3 < bytes.size()) {
            if (const char16_t low = unit(pos + 2); low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(result.text, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                pos += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            result.text += kReplacement;
            result.faithful = false;
        } else if (u == 0) {
            result.faithful = false;
        } else {
            appendUtf8(result.text, u);
        }
    }
    if (pos < bytes.size()) {
        result.text += kReplacement;
        result.faithful = false;
    }
    return result;
}

}  // namespace

ListText decodeListText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom) && !bytes.starts_with(kUtf8Bom)) {
        return decodeUtf16(bytes.substr(kUtf16LeBom.size()), false);
    }
    if (bytes.starts_with(kUtf16BeBom)) {
        return decodeUtf16(bytes.substr(kUtf16BeBom.size()), true);
    }

    ListText result;
    // NUL is no character of a text file (UTF-16 without BOM shows as a NUL in every
    // other byte); it is dropped and the reading is not faithful.
    std::string withoutNul;
    if (bytes.find('\0') != std::string_view::npos) {
        withoutNul.assign(bytes);
        withoutNul.erase(std::remove(withoutNul.begin(), withoutNul.end(), '\0'), withoutNul.end());
        bytes = withoutNul;
        result.faithful = false;
    }

    if (bytes.starts_with(kUtf8Bom)) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        bool valid = false;
        std::string gb18030 = decodeGb18030(bytes, &valid);
        if (isValidUtf8(body)) {
            // The byte-order mark is evidence enough unless the text GB18030 makes of the
            // same bytes (starting "锘") is the likelier one: then that is a guess.
            if (valid && !utf8ReadingIsLikelier(bytes, gb18030)) {
                result.text = std::move(gb18030);
                result.guessed = true;
                return result;
            }
            result.encoding = ListEncoding::Utf8;
            result.text.assign(body);
            return result;
        }
        if (valid) {
            result.text = std::move(gb18030);
            return result;
        }
        // Neither: UTF-8 as the byte-order mark says, U+FFFD for what is no text.
        result.encoding = ListEncoding::Utf8;
        result.faithful = false;
        result.text = toValidUtf8(body);
        return result;
    }
    bool valid = false;
    result.text = decodeGb18030(bytes, &valid);
    if (!isValidUtf8(bytes)) {
        result.faithful = result.faithful && valid;
        return result;
    }
    if (!valid) {
        result.encoding = ListEncoding::Utf8;
        result.text.assign(bytes);
    } else if (result.text != bytes) {
        result.guessed = true;
        if (utf8ReadingIsLikelier(bytes, result.text)) {
            result.encoding = ListEncoding::Utf8;
            result.text.assign(bytes);
        }
    }
    return result;
}

const char* listEncodingName(ListEncoding encoding) {
    switch (encoding) {
        case ListEncoding::Gb18030:
            return "GB18030";
        case ListEncoding::Utf8:
            return "UTF-8";
        case ListEncoding::Utf16Le:
            return "UTF-16LE";
        case ListEncoding::Utf16Be:
            return "UTF-16BE";
    }
    return "GB18030";
}

}  // namespace tarnelo
