#include "net/list_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/gb18030_codec.h"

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
        {"\xEF\xBB\xBF\xBF\xEC", kReplacement + kReplacement, false},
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
    const std::string text = "圆通\r\n联通 SF123\r\n𠮷野家\r\n₩ä\u00A0😀\r\n";
    const ListText decoded = decodeListText(encodeGb18030(text));
    EXPECT_EQ(decoded.text, text);
    EXPECT_TRUE(decoded.faithful);
}

}  // namespace
}  // namespace tarnelo
