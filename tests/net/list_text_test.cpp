#include "net/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/gb18030_codec.h"
#include "net/text.h"

namespace tarnelo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

struct Case {
    std::string bytes;
    std::string text;
    bool faithful;
};

void expectDecoded(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const ListText decoded = decodeListText(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.faithful, c.faithful);
    }
}

TEST(ListTextTest, WithoutBomGb18030ComesFirstAndUtf8OnlyWhereGb18030Fails) {
    expectDecoded({
        {"SF123\r\nYT456\r\n", "SF123\r\nYT456\r\n", true},
        // 圆通 in GBK is also valid UTF-8 (Բͨ); the program's own file must read back.
        {"\xD4\xB2\xCD\xA8", "圆通", true},
        {"\xBF\xEC\xB5\xDD\r\n123", "快递\r\n123", true},
        {"\x95\x34\xB2\x35", "𠮷", true},
        // Not GB18030 (E5 BF, AB E9 are pairs, then 80 is no lead byte) but UTF-8.
        {"快递\r\n123", "快递\r\n123", true},
        {"", "", true},
        // Neither: GB18030 with U+FFFD for the bad bytes.
        {"\xBF\xEC\xFF", "快" + kReplacement, false},
    });
}

TEST(ListTextTest, ByteOrderMarksChooseTheEncoding) {
    expectDecoded({
        {"\xEF\xBB\xBF快递\r\n", "快递\r\n", true},
        {"\xEF\xBB\xBF", "", true},
        // EF BB BF then bytes that are no UTF-8 but make GB18030 "锘快" (EF BB, BF EC);
        // then bytes that are neither.
        {"\xEF\xBB\xBF\xEC", "锘快", true},
        {"\xEF\xBB\xBF\xBF\xEC", kReplacement + kReplacement, false},
        // Also valid GB18030, "锘縎F1" with the S eaten: the mark and the evidence agree.
        {"\xEF\xBB\xBFSF1\r\n", "SF1\r\n", true},
        {std::string("\xFF\xFE\x06\x57\x1A\x90\r\0\n\0"
                     "1\0",
                     12),
         "圆通\r\n1", true},
        {std::string("\xFE\xFF\x57\x06\x90\x1A\0\r\0\n\0"
                     "1",
                     12),
         "圆通\r\n1", true},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "😀", true},
        // An unpaired surrogate, an odd last byte.
        {std::string("\xFF\xFE\x3D\xD8"
                     "1\0",
                     6),
         kReplacement + "1", false},
        {std::string("\xFE\xFF\0"
                     "1\0",
                     5),
         "1" + kReplacement, false},
    });
}

TEST(ListTextTest, NulBytesAreDroppedAndTheReadingIsNotFaithful) {
    expectDecoded({
        {std::string("123\0"
                     "456",
                     7),
         "123456", false},
        // UTF-16 LE without a BOM.
        {std::string("1\0"
                     "2\0\r\0\n\0",
                     8),
         "12\r\n", false},
    });
}

TEST(ListTextTest, WhatTheWindowWritesReadsBackUnchanged) {
    // "锘俊" is EF BB BF A1 in GB18030, a UTF-8 byte-order mark to the eye; the euro sign
    // and the private-use characters GB18030-2022 moved have sequences of their own.
    const std::string texts[] = {
        "圆通\r\n联通 SF123\r\n𠮷野家\r\n₩ä\u00A0😀\r\n",
        "锘俊\r\nSF123\r\n",
        "锘\r\n",
        "€ \uE816\uE78D\uE81E\r\n",
        "圆通\r\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ListText decoded = decodeListText(encodeGb18030(text));
        EXPECT_EQ(decoded.text, text);
        EXPECT_TRUE(decoded.faithful);
        EXPECT_EQ(decoded.encoding, ListEncoding::Gb18030);
    }
}

// Bytes valid both as GB18030 and as UTF-8, read two ways: the reading whose characters
// belong in a waybill list wins, and the read is marked as a guess.
TEST(ListTextTest, BytesValidInBothEncodingsAreReadAsTheLikelierText) {
    struct Guess {
        std::string text;
        ListEncoding written;
    };
    const std::vector<Guess> cases = {
        // GBK that is UTF-8 by accident ("圆通" is D4 B2 CD A8, UTF-8 "Բͨ").
        {"圆通", ListEncoding::Gb18030},
        {"圆通\r\n", ListEncoding::Gb18030},
        {"圆通 YT1234567890\r\n", ListEncoding::Gb18030},
        {"YT1234567890 圆通\r\n", ListEncoding::Gb18030},
        {"位\r\n路\r\n", ListEncoding::Gb18030},  // UTF-8 "α", "·"
        // EF BB BF E0 B0 A1: a byte-order mark and Telugu "డ", or "锘苦啊".
        {"锘苦啊", ListEncoding::Gb18030},
        // UTF-8 that is GB18030 by accident: "顺S" is E9 A1 BA 53, GB18030 "椤篠".
        {"顺SF3233799654851\n", ListEncoding::Utf8},
        {"顺丰 SF3233799654851\n", ListEncoding::Utf8},   // GB18030 "椤轰赴 SF…"
        {"YT1\u2028YT2\u2029YT3\n", ListEncoding::Utf8},  // GB18030 "YT1鈥╕T2…"
        {"备注：已发货\n", ListEncoding::Utf8},
    };
    for (const Guess& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bytes =
            c.written == ListEncoding::Gb18030 ? encodeGb18030(c.text) : c.text;
        bool validGb18030 = false;
        const std::string otherReading =
            c.written == ListEncoding::Gb18030 ? bytes : decodeGb18030(bytes, &validGb18030);
        ASSERT_TRUE(c.written == ListEncoding::Gb18030 ? isValidUtf8(bytes) : validGb18030)
            << "not valid in both encodings";
        ASSERT_NE(otherReading, c.text);
        const ListText decoded = decodeListText(bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.encoding, c.written);
        EXPECT_TRUE(decoded.guessed);
        EXPECT_TRUE(decoded.faithful);
    }
}

TEST(ListTextTest, OnlyBytesValidInBothWaysAndReadDifferentlyAreAGuess) {
    struct Read {
        std::string bytes;
        std::string text;
        ListEncoding encoding;
    };
    const std::vector<Read> cases = {
        {"SF3233799654851\r\nYT1234567890\r\n", "SF3233799654851\r\nYT1234567890\r\n",
         ListEncoding::Gb18030},
        {encodeGb18030("顺丰\r\n中通快递\r\n"), "顺丰\r\n中通快递\r\n", ListEncoding::Gb18030},
        {"顺\n", "顺\n", ListEncoding::Utf8},
        {"\xEF\xBB\xBF顺SF1", "顺SF1", ListEncoding::Utf8},
        {std::string("\xFF\xFE\x06\x57", 4), "圆", ListEncoding::Utf16Le},
    };
    for (const Read& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const ListText decoded = decodeListText(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_FALSE(decoded.guessed);
        EXPECT_TRUE(decoded.faithful);
    }
}

}  // namespace
}  // namespace tarnelo
