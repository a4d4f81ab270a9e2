// UTF-8 through GB18030 and GBK and back, and any bytes read as a waybill list.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "net/gbk_codec.h"

using tarnelo::fuzz::check;
using tarnelo::fuzz::isValidUtf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = isValidUtf8(bytes);

    // GB18030 holds every character: valid text comes back unchanged, anything else
    // comes back as valid text that then survives the trip itself.
    const std::string back = tarnelo::decodeGb18030(tarnelo::encodeGb18030(bytes));
    check(isValidUtf8(back), "GB18030 round trip gave invalid UTF-8");
    if (valid) {
        check(back == bytes, "GB18030 round trip changed valid text");
    } else {
        check(tarnelo::decodeGb18030(tarnelo::encodeGb18030(back)) == back,
              "GB18030 round trip of repaired text changed it");
    }

    // The same bytes read as GB18030, and as a waybill list, are text.
    check(isValidUtf8(tarnelo::decodeGb18030(bytes)), "GB18030 decoding gave invalid UTF-8");
    const std::string list = tarnelo::decodeWaybillListBytes(bytes);
    check(isValidUtf8(list), "the waybill list read as invalid UTF-8");
    if (valid && bytes.substr(0, 3) != "\xEF\xBB\xBF") {
        check(list == bytes, "a UTF-8 waybill list was not taken as it is");
    }

    // GBK names what it cannot hold; with nothing named, the bytes read back unchanged.
    const tarnelo::GbkEncodeResult gbk = tarnelo::encodeGbk(bytes);
    check(!valid || !gbk.ok() || tarnelo::decodeGb18030(gbk.bytes) == bytes,
          "GBK round trip changed text GBK holds");
    check(valid || !gbk.ok(), "invalid UTF-8 encoded as GBK without complaint");
    for (std::size_t a = 0; a < gbk.unrepresentable.size(); ++a) {
        check(isValidUtf8(gbk.unrepresentable[a]), "unrepresentable character is not UTF-8");
        for (std::size_t b = a + 1; b < gbk.unrepresentable.size(); ++b) {
            check(gbk.unrepresentable[a] != gbk.unrepresentable[b],
                  "unrepresentable character named twice");
        }
    }
    return 0;
}
