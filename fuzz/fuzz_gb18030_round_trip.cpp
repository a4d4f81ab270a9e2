// UTF-8 through GB18030 and back, and any bytes read as a waybill list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "net/gb18030_codec.h"
#include "net/list_text.h"
#include "net/text.h"

using tarnelo::fuzz::check;
using tarnelo::fuzz::isValidUtf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = isValidUtf8(bytes);

    // GB18030 holds every character: valid text comes back unchanged, anything else comes
    // back as valid text that then survives the trip itself.
    const std::string back = tarnelo::decodeGb18030(tarnelo::encodeGb18030(bytes));
    check(isValidUtf8(back), "GB18030 round trip gave invalid UTF-8");
    if (valid) {
        check(back == bytes, "GB18030 round trip changed valid text");
    } else {
        check(tarnelo::decodeGb18030(tarnelo::encodeGb18030(back)) == back,
              "GB18030 round trip of repaired text changed it");
    }

    // The same bytes read as GB18030, and as a waybill list, are text; a list read
    // faithfully keeps no U+FFFD of its own making.
    check(isValidUtf8(tarnelo::decodeGb18030(bytes)), "GB18030 decoding gave invalid UTF-8");
    const tarnelo::ListText list = tarnelo::decodeListText(bytes);
    check(isValidUtf8(list.text), "the waybill list read as invalid UTF-8");
    check(list.text.find('\0') == std::string::npos, "the waybill list kept a NUL byte");

    // The byte count the tray's text cut relies on agrees with the encoder.
    if (valid) {
        std::size_t counted = 0;
        for (std::size_t pos = 0; pos < bytes.size();) {
            char32_t code = 0;
            const std::size_t length = tarnelo::decodeUtf8Character(bytes, pos, code);
            counted += static_cast<std::size_t>(tarnelo::gb18030ByteCount(code));
            pos += length;
        }
        check(counted == tarnelo::encodeGb18030(bytes).size(),
              "byte count disagrees with the encoder");
    }
    return 0;
}
