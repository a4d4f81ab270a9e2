#include "net/gb18030_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnelo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Text GBK holds: GB18030 writes exactly the GBK bytes, and both read back unchanged.
TEST(Gb18030CodecTest, CommonTextRoundTripsAsItsGbkBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"快递", "\xBF\xEC\xB5\xDD"},
        {"快递单号：SF1234567890\r\n",
         "\xBF\xEC\xB5\xDD\xB5\xA5\xBA\xC5\xA3\xBA"
         "SF1234567890\r\n"},
        {"啊齄丂", "\xB0\xA1\xF7\xFE\x81\x40"},  // first and last GB2312, first GBK-only
        {"　，。·—", "\xA1\xA1\xA3\xAC\xA1\xA3\xA1\xA4\xA1\xAA"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const auto& [utf8, gbk] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(encodeGb18030(utf8), gbk);
        EXPECT_EQ(decodeGb18030(gbk), utf8);
    }
}

// Characters GBK lacks take GB18030's four-byte form (or, for a few, a two-byte one).
TEST(Gb18030CodecTest, CharactersGbkLacksAreKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"𠮷野家", "\x95\x34\xB2\x35\xD2\xB0\xBC\xD2"},
        {"😀a😀",
         "\x94\x39\xFC\x36"
         "a\x94\x39\xFC\x36"},
        {"₩ä", "\x81\x36\xB2\x39\x81\x30\x8A\x31"},
        {"1\u00A02",
         "1\x81\x30\x84\x32"
         "2"},
        {"\U0010FFFF", "\xE3\x32\x9A\x35"},  // the last character of all
        {"\uFFFF", "\x84\x31\xA4\x39"},      // the last four-byte index of the plane
        {"\U00020087", "\xFE\x51"},          // a two-byte sequence beyond the plane
        {"\u1E3F\uE7C7", "\xA8\xBC\x81\x35\xF4\x37"},
    };
    for (const auto& [utf8, gb18030] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(encodeGb18030(utf8), gb18030);
        bool valid = false;
        EXPECT_EQ(decodeGb18030(gb18030, &valid), utf8);
        EXPECT_TRUE(valid);
    }
}

TEST(Gb18030CodecTest, BytesThatFormNoCharacterBecomeReplacementCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xBF\xEC\x80\xB5\xDD", "快" + kReplacement + "递"},  // 0x80 alone is no character
        {"a\xFF"
         "b",
         "a" + kReplacement + "b"},
        {"\x81 1", kReplacement + " 1"},        // a lead byte must not swallow what follows
        {"\xBF\xEC\xB5", "快" + kReplacement},  // cut short at the end
        {"\x81\x30\x81", kReplacement + "0" + kReplacement},
        {"\x81\x30\x81\x7F", kReplacement + "0" + kReplacement + "\x7F"},
        // Well formed but naming nothing: one U+FFFD for the whole sequence.
        {"\x84\x32\x81\x30"
         "1",
         kReplacement + "1"},
        {"\xE3\x32\x9A\x36", kReplacement},  // past U+10FFFF
        {"\xFE\x39\xFE\x39", kReplacement},
    };
    for (const auto& [bytes, utf8] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        bool valid = true;
        EXPECT_EQ(decodeGb18030(bytes, &valid), utf8);
        EXPECT_FALSE(valid);
    }
}

TEST(Gb18030CodecTest, InvalidUtf8IsWrittenAsReplacementCharacter) {
    const std::string input = "快\xFF递\xE5";
    EXPECT_EQ(encodeGb18030(input), "\xBF\xEC\x84\x31\xA4\x37\xB5\xDD\x84\x31\xA4\x37");
    EXPECT_EQ(decodeGb18030(encodeGb18030(input)), "快" + kReplacement + "递" + kReplacement);
}

TEST(Gb18030CodecTest, ByteCountsFollowTheEncoding) {
    EXPECT_EQ(gb18030ByteCount(U'a'), 1);
    EXPECT_EQ(gb18030ByteCount(U'快'), 2);
    EXPECT_EQ(gb18030ByteCount(U'\u00A0'), 4);
    EXPECT_EQ(gb18030ByteCount(U'\U0001F600'), 4);
    EXPECT_EQ(gb18030ByteCount(U'\U00020087'), 2);
}

TEST(Gb18030CodecTest, LongListRoundTrips) {
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        list += "快递单号" + std::to_string(i) + "😀\r\n";
    }
    EXPECT_EQ(decodeGb18030(encodeGb18030(list)), list);
}

}  // namespace
}  // namespace tarnelo
