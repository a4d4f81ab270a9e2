#include "net/list_text.h"

#include <algorithm>
#include <cstdint>

#include "net/gb18030_codec.h"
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
        result.faithful = result.faithful && isValidUtf8(body);
        result.text = toValidUtf8(body);
        return result;
    }
    bool valid = false;
    result.text = decodeGb18030(bytes, &valid);
    if (!valid) {
        if (isValidUtf8(bytes)) {
            result.text.assign(bytes);
        } else {
            result.faithful = false;
        }
    }
    return result;
}

}  // namespace tarnelo
