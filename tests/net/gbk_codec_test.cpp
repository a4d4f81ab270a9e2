/*
 * Tests the GBK and GB18030 codec through its public functions, each test driven by a table of
 * cases named by SCOPED_TRACE. The first two tests check that encodeGb18030 and decodeGb18030
 * round trip, and that encodeGbk either matches the GB18030 bytes or writes '?' and lists the
 * characters GBK lacks. The next two check that bytes or UTF-8 forming no character become U+FFFD.
 * The last two check a long input and decodeWaybillListBytes, which reads a list as UTF-8 when it
 * is valid and otherwise as GB18030.
 */
#include "net/gbk_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnelo {
namespace {

// Expected decodings are built by joining this UTF-8 form of U+FFFD with ordinary text.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Text GBK holds: GB18030 writes exactly the GBK bytes, and both read back unchanged.
TEST(GbkCodecTest, CommonTextRoundTripsAsItsGbkBytes) {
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
    // For text GBK holds, three things must match the one byte string: encodeGb18030, encodeGbk,
    // and decodeGb18030 of those bytes back to the UTF-8.
    for (const auto& [utf8, gbk] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(encodeGb18030(utf8), gbk);
        // ok() must hold here because every character of these cases is in GBK, so nothing is
        // named as unrepresentable.
        const GbkEncodeResult result = encodeGbk(utf8);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(result.bytes, gbk);
        EXPECT_EQ(decodeGb18030(gbk), utf8);
    }
}

// Characters GBK lacks are named by encodeGbk and kept by GB18030's four-byte form.
TEST(GbkCodecTest, CharactersGbkLacksAreNamedAndKeptByGb18030) {
    struct Case {
        std::string utf8;
        std::string gb18030;
        std::string gbk;
        std::vector<std::string> unrepresentable;
    };
    // Each case gives the UTF-8 text, its GB18030 bytes, its GBK bytes with one '?' per lacking
    // character, and the lacking characters in order of appearance; "😀a😀" names 😀 once although it
    // appears twice.
    const std::vector<Case> cases = {
        {"𠮷野家", "\x95\x34\xB2\x35\xD2\xB0\xBC\xD2", "?\xD2\xB0\xBC\xD2", {"𠮷"}},
        {"😀a😀",
         "\x94\x39\xFC\x36"
         "a\x94\x39\xFC\x36",
         "?a?",
         {"😀"}},
        {"₩ä", "\x81\x36\xB2\x39\x81\x30\x8A\x31", "??", {"₩", "ä"}},
        {"1\u00A02",
         "1\x81\x30\x84\x32"
         "2",
         "1?2",
         {"\u00A0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const GbkEncodeResult result = encodeGbk(c.utf8);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.unrepresentable, c.unrepresentable);
        EXPECT_EQ(result.bytes, c.gbk);
        EXPECT_EQ(encodeGb18030(c.utf8), c.gb18030);
        EXPECT_EQ(decodeGb18030(c.gb18030), c.utf8);
    }
}

TEST(GbkCodecTest, BytesThatFormNoCharacterBecomeReplacementCharacters) {
    // In the last case the lead 0x81 takes no trail because 0x81 0x30 0x81 is a cut-short
    // four-byte start, so it becomes U+FFFD; the 0x30 is then read as '0' and the final 0x81, with
    // nothing after it, gives a second U+FFFD.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xBF\xEC\x80\xB5\xDD", "快" + kReplacement + "递"},  // 0x80 alone is no character
        {"a\xFF"
         "b",
         "a" + kReplacement + "b"},
        {"\x81 1", kReplacement + " 1"},        // a lead byte must not swallow what follows
        {"\xBF\xEC\xB5", "快" + kReplacement},  // cut short at the end
        {"\x81\x30\x81", kReplacement + "0" + kReplacement},
    };
    for (const auto& [bytes, utf8] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(decodeGb18030(bytes), utf8);
    }
}

// The stray 0xFF and the cut-short 0xE5 each become U+FFFD before encoding; encodeGbk writes '?'
// for both but names U+FFFD only once.
TEST(GbkCodecTest, InvalidUtf8IsWrittenAsReplacementCharacter) {
    const std::string input = "快\xFF递\xE5";
    EXPECT_EQ(decodeGb18030(encodeGb18030(input)), "快" + kReplacement + "递" + kReplacement);
    const GbkEncodeResult result = encodeGbk(input);
    EXPECT_EQ(result.bytes, "\xBF\xEC?\xB5\xDD?");
    EXPECT_EQ(result.unrepresentable, std::vector<std::string>{kReplacement});
}

// 20000 lines, each with a four-byte character, check that nothing is lost or shifted across a
// long input.
TEST(GbkCodecTest, LongListRoundTrips) {
    std::string list;
    for (int i = 0; i < 20000; ++i) {
        list += "快递单号" + std::to_string(i) + "😀\r\n";
    }
    EXPECT_EQ(decodeGb18030(encodeGb18030(list)), list);
}

// A leading UTF-8 byte order mark is dropped, even when nothing follows it; input that is valid
// UTF-8 is kept as it is, and anything else is decoded as GB18030.
TEST(GbkCodecTest, WaybillListIsReadAsUtf8WhenValidElseAsGb18030) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SF123\r\nYT456\r\n", "SF123\r\nYT456\r\n"},
        {"快递\r\n123", "快递\r\n123"},
        {"\xEF\xBB\xBF快递\r\n", "快递\r\n"},
        {"\xEF\xBB\xBF", ""},
        {"\xBF\xEC\xB5\xDD\r\n123", "快递\r\n123"},
        // Bytes of 联通 in GBK start like a UTF-8 pair but are no valid UTF-8.
        {"\xC1\xAA\xCD\xA8", "联通"},
        {"\x95\x34\xB2\x35", "𠮷"},
        {"", ""},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        EXPECT_EQ(decodeWaybillListBytes(bytes), text);
    }
}

}  // namespace
}  // namespace tarnelo
