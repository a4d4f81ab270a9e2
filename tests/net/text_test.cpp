#include "net/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnelo {
namespace {

const std::string kFull = "\xE3\x80\x80";         // U+3000
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Only U+0020 and U+3000 are blanks; tabs and line breaks stay.
TEST(TextTest, TrimBlanksRemovesOnlyLeadingAndTrailingBlanks) {
    const Pairs cases = {
        {" 12345 ", "12345"},
        {kFull + " SF 123" + kFull + kFull, "SF 123"},
        {"\t12345\r\n", "\t12345\r\n"},
        {" \t" + kFull, "\t"},
        {kFull + kFull + " ", ""},
        {"", ""},
        {"快递" + kFull, "快递"},
        // The two trailing bytes of U+3000 alone are no blank.
        {"a\x80\x80", "a\x80\x80"},
    };
    for (const auto& [text, trimmed] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(trimBlanks(text), trimmed);
    }
}

TEST(TextTest, RemoveBlanksRemovesEveryBlankAndNothingElse) {
    const Pairs cases = {
        {" S F" + kFull + "12 3" + kFull, "SF123"},
        {"a\tb\r\nc", "a\tb\r\nc"},
        {kFull + " ", ""},
        {"顺丰　速运", "顺丰速运"},
        // Junk bytes around a full-width space that close up into another one.
        {"\xE3" + kFull + "\x80\x80", ""},
    };
    for (const auto& [text, removed] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(removeBlanks(text), removed);
    }
}

TEST(TextTest, ContainsTextFindsWords) {
    EXPECT_TRUE(containsText("快件已签收，感谢使用", "已签收"));
    EXPECT_FALSE(containsText("快件已签收", "签收失败"));
    EXPECT_TRUE(containsText("abc", ""));
    EXPECT_FALSE(containsText("", "a"));
    EXPECT_FALSE(containsText("ABC", "abc"));  // case counts
}

TEST(TextTest, Utf8ToLocalTextReplacesInvalidBytesAndCutsAtNul) {
    const Pairs cases = {
        {"快递 ok", "快递 ok"},
        {std::string("ab\0cd", 5), "ab"},
        {"a\xFF"
         "b",
         "a" + kReplacement + "b"},
        {"\xE5\xBF", kReplacement + kReplacement},                     // cut short
        {"\xC0\xAF", kReplacement + kReplacement},                     // overlong "/"
        {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},  // surrogate
        {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600
        {"\xE5\xBF"
         "a",
         kReplacement + kReplacement + "a"},  // next character survives
        {"<dl>1234\xFF"
         "5678abcd快递<dd>",
         "<dl>1234" + kReplacement + "5678abcd快递<dd>"},  // long ASCII stretches around it
        {"", ""},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(toValidUtf8(bytes), text);
        EXPECT_TRUE(isValidUtf8(toValidUtf8(bytes)));
    }
}

// UTF-16 units as Qt and the workbook count them: a character beyond U+FFFF takes two,
// a byte that starts no valid sequence one (the U+FFFD it stands for).
TEST(TextTest, Utf16LengthCountsUnits) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"YT1", 3},
        {"快递", 2},
        {"\xF0\x9F\x98\x80"
         "a",
         3},
        {"a\xFF"
         "b",
         3},
        {"\xE5\xBF", 2},
        {"\xED\xA0\x80", 3},
    };
    for (const auto& [text, units] : cases) {
        EXPECT_EQ(utf16Length(text), units) << testing::PrintToString(text);
    }
}

// validUtf8Length is where the first byte of no valid character sits.
TEST(TextTest, Utf8ValidityFollowsTheStrictRules) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"ascii", 5},
        {"快递\xF0\x9F\x98\x80", 10},
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
        {std::string("a\0b", 3), 3},
        {"a\xC1\xAA", 1},         // overlong lead (the GBK bytes of 联)
        {"\xE0\x80\xAF", 0},      // overlong
        {"\xED\xBF\xBF", 0},      // surrogate
        {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0},
        {"\xBF\xEC\xB5\xDD", 0},  // 快递 in GBK
        {"快\xE5\xBF", 3},        // cut short
        {"ab\x80", 2},
        // long ASCII stretches, which are checked eight bytes at a time
        {"abcdefghijklmnop快", 19},
        {"abcdefgh\xFF"
         "ijklmnop",
         8},
        {"abcdefghijk\x80", 11},
    };
    for (const auto& [bytes, validLength] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(validUtf8Length(bytes), validLength);
        EXPECT_EQ(isValidUtf8(bytes), validLength == bytes.size());
    }
}

TEST(TextTest, PercentEncodeKeepsOnlyUnreservedCharacters) {
    const Pairs cases = {
        {"SF1234567890", "SF1234567890"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d?e#f/g+h%", "a%20b%26c%3Dd%3Fe%23f%2Fg%2Bh%25"},
        {"快", "%E5%BF%AB"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(percentEncode(text), encoded);
    }
}

}  // namespace
}  // namespace tarnelo
