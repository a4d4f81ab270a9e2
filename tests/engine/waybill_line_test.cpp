#include "engine/waybill_line.h"

#include <gtest/gtest.h>

namespace tarnelo {
namespace {

// Rows as they come from an order sheet: the waybill number is found among the cells, the
// other cells make the label, and lines with no or several candidates are marked.
TEST(SplitWaybillLineTest, FindsTheNumberAmongTheCells) {
    struct Case {
        const char* line;
        const char* number;
        const char* label;
        bool ambiguous;
    };
    const Case cases[] = {
        // one cell: as typed, trimmed, spaces inside kept
        {"  YT2185027564885 ", "YT2185027564885", "", false},
        {"SF 1234 5678 9012", "SF 1234 5678 9012", "", false},
        {"张三 YT2185027564885", "张三 YT2185027564885", "", false},
        {"13800000000", "13800000000", "", false},
        // tabs from a spreadsheet: order number (too few digits), name, waybill, phone
        {"DD-20261213-001\t张三\tYT2185027564885\t13800000000", "YT2185027564885",
         "DD-20261213-001 张三 13800000000", false},
        // waybill + name, with Chinese and ASCII separators
        {"773012345678901，李四", "773012345678901", "李四", false},
        {"王五;SF1234567890123", "SF1234567890123", "王五", false},
        {"JT0001234567890；赵六 ， 杭州", "JT0001234567890", "赵六 杭州", false},
        // a date and a money amount beside the number are label
        {"20261213,12.50,75123456789012", "75123456789012", "20261213 12.50", false},
        // empty cells are dropped from the label
        {"\t\tYT2185027564885\t\t钱七\t", "YT2185027564885", "钱七", false},
        // one non-empty cell among separators
        {"YT2185027564885,", "YT2185027564885", "", false},
        // two waybills: the first is the number, the second joins the label
        {"YT2185027564885\tSF1234567890123\t孙八", "YT2185027564885", "SF1234567890123 孙八", true},
        // an order number that also qualifies is set aside: a marketplace's 19 digits, a
        // date with a running number (behind letters or not)
        {"3512345678901234567\t张三\tYT2185027564885\t13800000000", "YT2185027564885",
         "3512345678901234567 张三 13800000000", false},
        {"DD2026121300012\t李四\t4343804760527", "4343804760527", "DD2026121300012 李四", false},
        {"202612130001,SF1234567890123", "SF1234567890123", "202612130001", false},
        // two order shapes and no waybill shape: the first candidate stands
        {"2026121300012\t2026121300013", "2026121300012", "2026121300013", true},
        // a phone only: no candidate, the whole line is asked about
        {"周九\t13912345678", "周九\t13912345678", "", true},
        {"A B\t1", "A B\t1", "", true},
    };
    for (const Case& c : cases) {
        const WaybillLine line = splitWaybillLine(c.line);
        EXPECT_EQ(line.number, c.number) << c.line;
        EXPECT_EQ(line.label, c.label) << c.line;
        EXPECT_EQ(line.ambiguous, c.ambiguous) << c.line;
    }
}

TEST(LooksLikeWaybillNumberTest, TellsWaybillsFromPhonesDatesAndAmounts) {
    struct Case {
        const char* cell;
        bool waybill;
    };
    const Case cases[] = {
        {"YT2185027564885", true},
        {"12345678", true},                          // eight digits, not a date
        {"1234567", false},                          // too short
        {"ABCDEFG1234567", false},                   // seven digits only
        {"1234567890123456789012345678901", false},  // 31 characters
        {"123456789012345678901234567890", true},    // 30 characters
        {"13800000000", false},                      // mobile
        {"19912345678", false},                      // mobile
        {"12800000000", true},                       // 12x is no mobile prefix
        {"138000000001", true},                      // twelve digits: no mobile
        {"20261213", false},                         // date
        {"20261313", true},                          // no month 13
        {"20260100", true},                          // no day 0
        {"12.50", false},                            // amount
        {"1234.5678", false},
        {"YT 21850275", false},        // a space inside
        {"ＹＴ2185027564885", false},  // full-width letters are not ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeWaybillNumber(c.cell), c.waybill) << c.cell;
    }
}

TEST(LooksLikeOrderNumberTest, TellsShopOrdersFromWaybills) {
    struct Case {
        const char* cell;
        bool order;
    };
    const Case cases[] = {
        {"3512345678901234567", true},  // 19 digits
        {"12345678901234567", true},    // 17 digits
        {"1234567890123456", false},    // 16 digits: waybills run this long
        {"202612130001", true},         // date + running number
        {"DD2026121300012", true},      // behind letters
        {"20261213", false},            // a date alone is no order
        {"202613130001", false},        // no month 13
        {"YT2185027564885", false},    {"773910252525847", false},
        {"EF346830417CN", false},  // letters after digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(looksLikeOrderNumber(c.cell), c.order) << c.cell;
    }
}

TEST(SplitWaybillLinesTest, SkipsEmptyLinesAndKeepsLabels) {
    const std::vector<WaybillLine> lines =
        splitWaybillLines("张三\tYT2185027564885\r\n\r\n\t\r\nSF1\rYT2185027564885\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, "YT2185027564885");
    EXPECT_EQ(lines[0].label, "张三");
    EXPECT_EQ(lines[1].number, "SF1");
    EXPECT_EQ(lines[2].number, "YT2185027564885");
    EXPECT_EQ(lines[2].label, "");
}

// The lines a later watch run asks about: picked by their place among the numbered lines
// (empty lines do not count), as written, so they split again into the same numbers and
// labels.
TEST(WaybillLinesAtTest, PicksNumberedLinesAsWritten) {
    const std::string list = "张三\tYT2185027564885\r\n\r\n \r\nSF1\rSF 2 3\n李四，ZT7312345678\n";
    EXPECT_EQ(waybillLinesAt(list, {0, 2, 3}),
              "张三\tYT2185027564885\nSF 2 3\n李四，ZT7312345678\n");
    EXPECT_EQ(waybillLinesAt(list, {1}), "SF1\n");
    EXPECT_EQ(waybillLinesAt(list, {}), "");
    EXPECT_EQ(waybillLinesAt(list, {4, 9}), "");
    const std::vector<WaybillLine> again = splitWaybillLines(waybillLinesAt(list, {0, 3}));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].label, "张三");
    EXPECT_EQ(again[1].number, "ZT7312345678");
    EXPECT_EQ(again[1].label, "李四");
}

}  // namespace
}  // namespace tarnelo
