#pragma once
// Bytes that read both as GB18030 and as UTF-8, as different texts: which reading looks
// like a waybill list. Short GBK text is often valid UTF-8 ("圆通" is D4 B2 CD A8, UTF-8
// "Բͨ"), and UTF-8 text is sometimes valid GB18030 ("顺S" is E9 A1 BA 53, GB18030 "椤篠"
// with the S eaten as a trail byte), so neither order alone is safe; the characters each
// reading needs decide. Charset detectors get short lists wrong: on the cases of
// tests/net/list_text_test.cpp ICU 72's detector names UTF-8 for GBK "圆通" and ranks the
// other GBK cases no higher than UTF-16 (confidence 10), and uchardet 0.0.7 names
// WINDOWS-1252/1256 or UTF-8 for short GBK lists.

#include <string_view>

namespace tarnelo {

// True when the UTF-8 reading of `bytes` is the likelier one. `gb18030Text` is their
// GB18030 reading; both must be valid. Each character costs by how unlikely it is in a
// waybill list: nothing for ASCII, white space, common hanzi (GB2312 level 1), CJK
// punctuation and full-width forms; more for rarer hanzi, other symbols and scripts; most
// for controls, combining marks and private-use characters. The GB18030 reading also
// pays for every ASCII letter or digit it takes as the trail byte of a two-byte character.
// On equal cost the reading with fewer characters wins (UTF-8 spends three bytes on a
// hanzi, GB18030 two), and then GB18030, the list file's own encoding.
bool utf8ReadingIsLikelier(std::string_view bytes, std::string_view gb18030Text);

}  // namespace tarnelo
