#include "net/gb18030_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "net/text.h"

namespace tarnelo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string utf8Of(char32_t code) {
    std::string out;
    appendUtf8(out, code);
    return out;
}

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
        {"\u1E3F\uE7C7", "\xA8\xBC\x81\x35\xF4\x37"},
        // Extension B characters take the four-byte form like the rest of their plane
        // (glibc's converter gives six of them FE51.., the bytes of private-use characters).
        {"\U00020087", "\x95\x32\x90\x31"},
        {"\U000241FE", "\x96\x35\xB6\x30"},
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
    EXPECT_EQ(gb18030ByteCount(U'\U00020087'), 4);
    EXPECT_EQ(gb18030ByteCount(U'\uE816'), 2);
    EXPECT_EQ(gb18030ByteCount(U'\uE78D'), 4);
}

// The private-use characters of GBK's user area that GB18030 gave to standard characters:
// GB18030-2022 moved 18 of them to four-byte sequences, and six keep their two-byte
// sequences as in code page 936 (text typed with GBK on Chinese Windows holds them).
TEST(Gb18030CodecTest, MovedPrivateUseCharactersKeepTheirSequences) {
    struct Case {
        char32_t character;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {0xE81E, "\x82\x35\x90\x37"}, {0xE826, "\x82\x35\x90\x38"}, {0xE82B, "\x82\x35\x90\x39"},
        {0xE82C, "\x82\x35\x91\x30"}, {0xE832, "\x82\x35\x91\x31"}, {0xE843, "\x82\x35\x91\x32"},
        {0xE854, "\x82\x35\x91\x33"}, {0xE864, "\x82\x35\x91\x34"}, {0xE816, "\xFE\x51"},
        {0xE817, "\xFE\x52"},         {0xE818, "\xFE\x53"},         {0xE831, "\xFE\x6C"},
        {0xE83B, "\xFE\x76"},         {0xE855, "\xFE\x91"},
    };
    const std::string vertical[] = {"\x82\x36", "\x82\x37", "\x82\x38", "\x82\x39", "\x83\x30",
                                    "\x83\x31", "\x83\x32", "\x83\x33", "\x83\x34", "\x83\x35"};
    for (char32_t k = 0; k < 10; ++k) {
        cases.push_back({0xE78D + k, "\x84\x31" + vertical[k]});
    }
    for (const Case& c : cases) {
        const std::string utf8 = utf8Of(c.character);
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(encodeGb18030(utf8), c.bytes);
        bool valid = false;
        EXPECT_EQ(decodeGb18030(c.bytes, &valid), utf8);
        EXPECT_TRUE(valid);
    }
}

TEST(Gb18030CodecTest, EveryCharacterRoundTrips) {
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const std::string utf8 = utf8Of(code);
        bool valid = false;
        ASSERT_EQ(decodeGb18030(encodeGb18030(utf8), &valid), utf8)
            << std::hex << static_cast<std::uint32_t>(code);
        ASSERT_TRUE(valid);
    }
}

// Code page 936's euro sign, the single byte 0x80, reads as "€"; "€" is written as its
// GB18030 sequence A2 E3 (see the codec for why).
TEST(Gb18030CodecTest, CodePage936EuroReadsAsEuro) {
    bool valid = false;
    EXPECT_EQ(decodeGb18030("\xBF\xEC\x80\xB5\xDD", &valid), "快€递");
    EXPECT_TRUE(valid);
    EXPECT_EQ(decodeGb18030("\xA2\xE3"), "€");
    EXPECT_EQ(encodeGb18030("€"), "\xA2\xE3");
    EXPECT_EQ(decodeGb18030("\x80\x30\x81\x30"), "€0" + kReplacement + "0");
}

// Where the codec still differs from Windows' code page 936, as far as the published
// tables of both tell (no Windows machine was asked). Code page 936 gives these bytes to
// private-use characters; GB18030 gives them to standard characters (CJK radicals and
// ideographs, ideographic description characters, vertical forms, ḿ ǹ, "€"), which the
// codec reads, so the standard character typed anywhere survives the file. The private-use
// character code page 936 meant is written as its own four-byte GB18030 sequence. Apart
// from these, "€" is written as A2 E3, not as 0x80 (see the codec for why).
TEST(Gb18030CodecTest, RemainingDifferencesFromCodePage936) {
    std::vector<std::pair<std::string, char32_t>> differences = {
        {"\xA2\xE3", 0xE76C},  // "€" since GB18030-2000
        {"\xA8\xBC", 0xE7C7},  // ḿ since GB18030-2005
        {"\xA8\xBF", 0xE7C8},  // ǹ
    };
    const auto add = [&](std::uint8_t lead, std::uint8_t firstTrail, int count, char32_t first) {
        for (int k = 0; k < count; ++k) {
            differences.push_back({{static_cast<char>(lead), static_cast<char>(firstTrail + k)},
                                   static_cast<char32_t>(first + static_cast<char32_t>(k))});
        }
    };
    add(0xA9, 0x89, 13, 0xE7E7);  // 〾 and the ideographic description characters
    add(0xA6, 0xD9, 7, 0xE78D);   // vertical forms (GB18030-2022)
    add(0xA6, 0xEC, 2, 0xE794);
    add(0xA6, 0xF3, 1, 0xE796);
    // FE50..FEA0 are U+E815..E864 in code page 936; GB18030 gives all but six of them to
    // CJK radicals and ideographs (FE59.. to U+9FB4.. in the 2022 edition).
    const std::string kept[] = {"\xFE\x51", "\xFE\x52", "\xFE\x53",
                                "\xFE\x6C", "\xFE\x76", "\xFE\x91"};
    char32_t privateUse = 0xE815;
    for (int trail = 0x50; trail <= 0xA0; ++trail) {
        if (trail == 0x7F) {
            continue;
        }
        const std::string bytes = {'\xFE', static_cast<char>(trail)};
        if (std::find(std::begin(kept), std::end(kept), bytes) == std::end(kept)) {
            differences.push_back({bytes, privateUse});
        } else {
            EXPECT_EQ(decodeGb18030(bytes), utf8Of(privateUse));
        }
        ++privateUse;
    }
    EXPECT_EQ(privateUse, 0xE865u);
    EXPECT_EQ(differences.size(), 100u);

    for (const auto& [bytes, codePage936] : differences) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::string ours = decodeGb18030(bytes);
        char32_t read = 0;
        ASSERT_EQ(decodeUtf8Character(ours, 0, read), ours.size());
        EXPECT_FALSE(read >= 0xE000 && read <= 0xF8FF)
            << std::hex << static_cast<std::uint32_t>(read);
        const std::string written = encodeGb18030(utf8Of(codePage936));
        EXPECT_EQ(written.size(), 4u);
        EXPECT_EQ(decodeGb18030(written), utf8Of(codePage936));
    }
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
