#include "engine/carrier_table.h"

#include <gtest/gtest.h>

#include "engine/test_pages.h"

namespace tarnelo {
namespace {

using testing::enginePage;

// Every link of the list is one entry in page order; a name with a space does not fit the
// pattern, tags match in any letter case, and codes and names carry no line break.
TEST(CarrierTableTest, ParsesListPageInOrder) {
    RegexObject regex;
    const CarrierTable table = parseCarrierTable(enginePage("carrier_list.html"), regex);
    const std::vector<CarrierEntry> expected = {
        {"shunfeng", "顺丰速运"}, {"zhongtong", "中通快递"}, {"yuantong", "圆通速递"},
        {"yunda", "韵达快递"},    {"yunda", "韵达速递"},     {"Shentong", "申通快递"},
    };
    EXPECT_EQ(table.entries(), expected);
}

TEST(CarrierTableTest, EmptyOrUnfittingPageGivesEmptyTable) {
    RegexObject regex;
    EXPECT_TRUE(parseCarrierTable("", regex).empty());
    EXPECT_TRUE(parseCarrierTable("<html>503 Service Unavailable</html>", regex).empty());
}

// The name at the last equal code wins; codes compare exactly, letter case included.
TEST(CarrierTableTest, NameLookupTakesLastEqualCode) {
    RegexObject regex;
    const CarrierTable table = parseCarrierTable(enginePage("carrier_list.html"), regex);
    struct Case {
        const char* code;
        const char* name;
    };
    for (const Case& c :
         {Case{"yunda", "韵达速递"}, Case{"zhongtong", "中通快递"}, Case{"Shentong", "申通快递"},
          Case{"shentong", ""}, Case{"zhongtong\r\n", ""}, Case{"ems", ""}, Case{"", ""}}) {
        EXPECT_EQ(table.carrierNameForCode(c.code), c.name) << "code " << c.code;
    }
    EXPECT_EQ(CarrierTable().carrierNameForCode("yunda"), "");
}

}  // namespace
}  // namespace tarnelo
