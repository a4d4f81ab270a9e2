#pragma once
// Reading a waybill list (the window's 快递单号.txt, tarnelo-cli's FILE or standard input)
// into UTF-8 text.

#include <string>
#include <string_view>

namespace tarnelo {

struct ListText {
    std::string text;  // UTF-8, line breaks as in the bytes
    // False when the bytes could not be read as they are: a NUL byte, bytes that form no
    // character (replaced by U+FFFD), or UTF-16 without a byte-order mark. Saving such a
    // text back would change the file, so the window keeps a copy of the original first.
    bool faithful = true;
};

// A UTF-8 BOM means UTF-8, a UTF-16 BOM means UTF-16 LE or BE (the BOM is dropped).
// Otherwise the bytes are GB18030 (which covers GBK, the encoding of the window's own
// file); only bytes that are not valid GB18030 but are valid UTF-8 are read as UTF-8.
// Short GBK text is often valid UTF-8 as well, so trying UTF-8 first would garble it.
// NUL bytes are dropped from the text.
ListText decodeListText(std::string_view bytes);

}  // namespace tarnelo
