#pragma once
// Reading a waybill list (the window's 快递单号.txt, tarnelo-cli's FILE or standard input)
// into UTF-8 text.

#include <string>
#include <string_view>

namespace tarnelo {

enum class ListEncoding { Gb18030, Utf8, Utf16Le, Utf16Be };

// "GB18030", "UTF-8", "UTF-16LE", "UTF-16BE".
const char* listEncodingName(ListEncoding encoding);

struct ListText {
    std::string text;  // UTF-8, line breaks as in the bytes
    ListEncoding encoding = ListEncoding::Gb18030;
    // True when the bytes were valid both as GB18030 and as UTF-8 (with a character beyond
    // ASCII), the two readings differed, and `encoding` is the one whose characters are
    // likelier in a waybill list. The encoding is then a guess: the window keeps a copy of
    // the file before saving over it, and tarnelo-cli warns.
    bool guessed = false;
    // False when the bytes could not be read as they are: a NUL byte, bytes that form no
    // character (replaced by U+FFFD), or UTF-16 without a byte-order mark. Saving such a
    // text back would change the file, so the window keeps a copy of the original first.
    bool faithful = true;
};

// A UTF-8 BOM followed by UTF-8 means UTF-8, a UTF-16 BOM means UTF-16 LE or BE (the BOM
// is dropped). EF BB BF followed by bytes that are not UTF-8 is GB18030 ("锘" is EF BB, so
// the window's own file can start so), and so is EF BB BF followed by UTF-8 where the
// GB18030 reading is the likelier text (a guess). Otherwise the bytes are GB18030 (which covers
// GBK, the encoding of the window's own file) or UTF-8, whichever they are valid as; where they are
// valid as both and the readings differ, the likelier reading wins (see utf8ReadingIsLikelier) and
// the result says it was guessed. NUL bytes are dropped from the text.
ListText decodeListText(std::string_view bytes);

}  // namespace tarnelo
