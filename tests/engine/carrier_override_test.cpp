// Reading "NUMBER=CODE" carrier overrides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/carrier_override.h"

namespace tarnelo {
namespace {

// Each text goes into a fresh, empty set, so the comparison proves it yields exactly one pair.
// Ordinary spaces, U+3000 and tabs around the number and the code are trimmed. The text is split
// at its last "=", so "A=B=jtexpress" gives the number "A=B".
TEST(CarrierOverride, ReadsNumberAndCode) {
    struct Case {
        const char* text;
        const char* number;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"YT2045857126413=yuantong", "YT2045857126413", "yuantong"},
        {"  SF1402457723318 = shunfeng ", "SF1402457723318", "shunfeng"},
        {"\xE3\x80\x80"
         "802859732778\t=zhongtong",
         "802859732778", "zhongtong"},          // U+3000, tab
        {"A=B=jtexpress", "A=B", "jtexpress"},  // the code never holds "="
        {"9=ems-cn_2", "9", "ems-cn_2"},
    };
    for (const Case& c : cases) {
        CarrierOverrides overrides;
        // An empty returned string means the pair was accepted. The text is streamed so that a
        // failing case names itself.
        EXPECT_EQ(addCarrierOverride(overrides, c.text), "") << c.text;
        EXPECT_EQ(overrides, (CarrierOverrides{{c.number, c.code}})) << c.text;
    }
}

// The set starts with one pair and must still hold only that pair after each refused text, so a
// failure adds nothing. The reason quotes the whole text as typed, and a number made only of
// blanks counts as no number.
TEST(CarrierOverride, RejectsMalformedTextAndKeepsWhatItHad) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"YT2045857126413", "carrier override \"YT2045857126413\" is not NUMBER=CODE"},
        {"=yuantong", "carrier override \"=yuantong\" names no number"},
        {"  =yuantong", "carrier override \"  =yuantong\" names no number"},
        {"YT1=", "carrier override \"YT1=\" names no carrier code"},
        {"YT1=yuan tong", "carrier code \"yuan tong\" may hold only letters, digits, - and _"},
        {"YT1=圆通", "carrier code \"圆通\" may hold only letters, digits, - and _"},
        {"YT1=a&b", "carrier code \"a&b\" may hold only letters, digits, - and _"},
    };
    for (const Case& c : cases) {
        CarrierOverrides overrides = {{"KEPT", "ems"}};
        EXPECT_EQ(addCarrierOverride(overrides, c.text), c.reason) << c.text;
        EXPECT_EQ(overrides, (CarrierOverrides{{"KEPT", "ems"}})) << c.text;
    }
}

// Repeating a pair is harmless; two different carriers for one number are a mistake.
TEST(CarrierOverride, RepeatedNumberMustNameTheSameCarrier) {
    CarrierOverrides overrides;
    ASSERT_EQ(addCarrierOverride(overrides, "YT1=yuantong"), "");
    // The same number with the same code, even with blanks around it, is accepted again and adds
    // no second pair.
    EXPECT_EQ(addCarrierOverride(overrides, " YT1 =yuantong"), "");
    EXPECT_EQ(addCarrierOverride(overrides, "YT1=zhongtong"),
              "number YT1 is given two carriers: yuantong and zhongtong");
    EXPECT_EQ(overrides, (CarrierOverrides{{"YT1", "yuantong"}}));
}

// A list line with white space around the number still finds its override.
TEST(CarrierOverride, LookupIgnoresSurroundingWhiteSpace) {
    CarrierOverrides overrides;
    ASSERT_EQ(addCarrierOverride(overrides, "YT1=yuantong"), "");
    // Lookup trims a leading byte-order mark and a trailing no-break space, and it returns a
    // pointer to the stored code.
    ASSERT_NE(findCarrierOverride(overrides, "\xEF\xBB\xBFYT1\xC2\xA0"), nullptr);
    EXPECT_EQ(*findCarrierOverride(overrides, " YT1"), "yuantong");
    // Apart from trimming, the number must match in full, so neither a shorter prefix nor a longer
    // number finds the override.
    EXPECT_EQ(findCarrierOverride(overrides, "YT"), nullptr);
    EXPECT_EQ(findCarrierOverride(overrides, "YT12"), nullptr);
}

}  // namespace
}  // namespace tarnelo
