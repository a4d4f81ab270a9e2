#pragma once
// Text helpers shared by every layer. All texts are UTF-8 in std::string.
// "Blanks" are the half-width space U+0020 and the full-width space U+3000 only;
// tabs and line breaks are never blanks.

#include <string>
#include <string_view>

namespace tarnelo {

inline constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

// Removes leading and trailing blanks.
std::string trimBlanks(std::string_view text);

// Removes leading and trailing white space as a typed waybill line may carry it: U+0020,
// U+3000, tab, no-break space U+00A0, zero-width space U+200B and U+FEFF.
std::string trimWhiteSpace(std::string_view text);

// Removes every blank anywhere in the text.
std::string removeBlanks(std::string_view text);

// Substring test on whole characters. For valid UTF-8 a byte match can never start
// inside a character, so a plain search is exact; the function exists so that every
// caller states the rule in one place.
bool containsText(std::string_view text, std::string_view word);

// Decodes bytes received from the network as UTF-8: the text ends at the first NUL,
// and every byte that is not part of a valid UTF-8 sequence becomes U+FFFD.
std::string toValidUtf8(std::string_view bytes);

// Decodes the character starting at pos into code; returns its length in bytes, or 0 when
// the bytes there are not a valid UTF-8 sequence (overlongs and surrogates included).
std::size_t decodeUtf8Character(std::string_view bytes, std::size_t pos, char32_t& code);

// UTF-16 code units of the text, as Qt and the .xls format count them: two for a
// character beyond U+FFFF, one for every other character and one for each byte that
// starts no valid sequence (it stands for U+FFFD).
std::size_t utf16Length(std::string_view utf8);

// Appends the UTF-8 bytes of a Unicode scalar value.
void appendUtf8(std::string& out, char32_t code);

// True when the bytes are valid UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Length of the longest prefix of the bytes that is valid UTF-8.
std::size_t validUtf8Length(std::string_view bytes);

// Percent-encodes for a URL query value: A-Z a-z 0-9 - . _ ~ pass unchanged,
// every other byte becomes %XX (upper-case hex).
std::string percentEncode(std::string_view text);

}  // namespace tarnelo
