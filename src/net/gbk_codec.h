#pragma once
// Conversion between UTF-8 (every text inside the program) and the Chinese Windows code
// pages used for the waybill-list file. GB18030 is byte for byte GBK for every character
// GBK has and encodes every other character too, so writing GB18030 loses nothing.
// On POSIX the conversions use iconv and throw std::runtime_error if it lacks GB18030.

#include <string>
#include <string_view>
#include <vector>

namespace tarnelo {

// UTF-8 → GB18030. Every character is kept; bytes that are not valid UTF-8 become U+FFFD.
std::string encodeGb18030(std::string_view utf8);

// GB18030 (and so GBK) → UTF-8. Bytes that form no character become U+FFFD.
std::string decodeGb18030(std::string_view bytes);

struct GbkEncodeResult {
    std::string bytes;                         // GBK; each character GBK lacks is written as '?'
    std::vector<std::string> unrepresentable;  // those characters (UTF-8), each once, in order
    bool ok() const { return unrepresentable.empty(); }
};

// UTF-8 → GBK, naming the characters GBK cannot hold instead of dropping them silently.
// Bytes that are not valid UTF-8 count as U+FFFD, which GBK lacks.
GbkEncodeResult encodeGbk(std::string_view utf8);

// Reads a waybill-list file: valid UTF-8 (a leading BOM removed) is taken as it is,
// anything else is GB18030 (which covers GBK).
std::string decodeWaybillListBytes(std::string_view bytes);

}  // namespace tarnelo
