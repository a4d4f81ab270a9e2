#include "engine/setting_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarnelo {
namespace {

// Switches read as the four words in any case; anything else keeps the default.
TEST(SettingValues, SwitchesReadOnlyTheirWords) {
    struct Case {
        std::string text;
        std::optional<bool> expected;
    };
    const std::vector<Case> cases = {
        {"true", true},
        {" TRUE\r\n", true},
        {"1", true},
        {"false", false},
        {"False", false},
        {"\t0 ", false},
        {"", std::nullopt},
        {"yes", std::nullopt},
        {"01", std::nullopt},
        {"tru", std::nullopt},
        {"true false", std::nullopt},
        {"\xE3\x80\x80true", true},  // an ideographic space typed around it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSettingSwitch(c.text), c.expected) << "\"" << c.text << "\"";
    }
}

// Whole numbers with a sign and white space around them read; fractions, words, digits of
// other scripts and numbers outside int do not.
TEST(SettingValues, NumbersReadOnlyWhenWholeAndInRange) {
    struct Case {
        std::string text;
        std::optional<int> expected;
    };
    const std::vector<Case> cases = {
        {"5", 5},
        {" 1440\n", 1440},
        {"+8", 8},
        {"-20", -20},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"5 min", std::nullopt},
        {"\xEF\xBC\x95", std::nullopt},  // a full-width 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSettingNumber(c.text), c.expected) << "\"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace tarnelo
