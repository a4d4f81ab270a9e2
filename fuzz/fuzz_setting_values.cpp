// The values the window reads back from its settings file (a hand-edited or damaged file
// may hold anything): switches, whole numbers and the carriers chosen for numbers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/carrier_override.h"
#include "engine/setting_values.h"
#include "fuzz_input.h"

using tarnelo::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnelo::fuzz::FuzzInput input(data, size);
    const std::string_view value = input.text();

    if (const std::optional<bool> on = tarnelo::parseSettingSwitch(value)) {
        // Only the four words, whatever surrounds them.
        check(tarnelo::parseSettingSwitch(*on ? "TRUE" : "false") == on,
              "a switch word reads differently");
        check(value.find_first_of(*on ? "tT1" : "fF0") != std::string_view::npos,
              "a switch read from a text without its word");
    }
    if (const std::optional<int> number = tarnelo::parseSettingNumber(value)) {
        // What reads is a number that writes back as itself.
        check(tarnelo::parseSettingNumber(std::to_string(*number)) == number,
              "a number does not read back");
        check(value.find_first_of("0123456789") != std::string_view::npos,
              "a number read from a text without digits");
    }

    // A kept carrier choice is "number = code" as the settings file stores it.
    tarnelo::CarrierOverrides overrides;
    const std::string number(input.text());
    const std::string code(input.text());
    const std::string reason = tarnelo::addCarrierOverride(overrides, number + "=" + code);
    check(reason.empty() == (overrides.size() == 1), "an override both refused and kept");
    for (const auto& [kept, keptCode] : overrides) {
        check(!kept.empty() && !keptCode.empty(), "an empty number or code was kept");
        const std::string* found = tarnelo::findCarrierOverride(overrides, kept);
        check(found != nullptr && *found == keptCode, "a kept override is not found");
    }
    return 0;
}
