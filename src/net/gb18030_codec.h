#pragma once
// Conversion between UTF-8 (every text inside the program) and GB18030, the encoding of
// the waybill-list file. GB18030 is byte for byte GBK for every character GBK has and
// encodes every other character too, so writing it loses nothing. The codec is our own
// and table-driven, so every platform gives the same bytes and the same U+FFFD. It follows
// GB18030-2022 (including the private-use characters that edition moved to four-byte
// sequences) and reads code page 936's lone 0x80 as "€"; tests/net/gb18030_iconv_test.cpp
// names every difference from glibc's converter and from code page 936.

#include <string>
#include <string_view>

namespace tarnelo {

// UTF-8 → GB18030. Every character is kept and decodes back unchanged ("€" is A2 E3);
// bytes that are not valid UTF-8 become U+FFFD (84 31 A4 37).
std::string encodeGb18030(std::string_view utf8);

// GB18030 (and so GBK, and code page 936's 0x80 for "€") → UTF-8. Each sequence that forms no
// character becomes one U+FFFD: a well-formed two- or four-byte sequence with no character as a
// whole; otherwise the lead byte alone, and decoding goes on with the byte after it (so "\x81" "1"
// keeps the 1). `valid`, when given, tells whether every byte belonged to a character.
std::string decodeGb18030(std::string_view bytes, bool* valid = nullptr);

// The number of bytes GB18030 (and GBK, where it has the character) spends on `character`:
// 1, 2 or 4.
int gb18030ByteCount(char32_t character);

// The two-byte sequence of `character` as lead << 8 | trail, or 0 when it takes one byte
// or four.
unsigned gb18030TwoByteSequence(char32_t character);

}  // namespace tarnelo
