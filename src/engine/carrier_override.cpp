/*
 * Parses user-given NUMBER=CODE pairs into the override map and looks numbers up in it. Both
 * directions trim the number the same way, so a lookup with an untrimmed line number still finds
 * the key that was stored trimmed.
 */
#include "engine/carrier_override.h"

#include "net/text.h"

namespace tarnelo {

namespace {

bool isCodeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

std::string addCarrierOverride(CarrierOverrides& overrides, std::string_view text) {
    // Splitting at the last '=' lets the number itself contain '=': "A=B=x1" gives number "A=B"
    // and code "x1".
    const std::size_t split = text.rfind('=');
    if (split == std::string_view::npos) {
        return "carrier override \"" + std::string(text) + "\" is not NUMBER=CODE";
    }
    const std::string number = trimWhiteSpace(text.substr(0, split));
    const std::string code = trimWhiteSpace(text.substr(split + 1));
    if (number.empty()) {
        return "carrier override \"" + std::string(text) + "\" names no number";
    }
    if (code.empty()) {
        return "carrier override \"" + std::string(text) + "\" names no carrier code";
    }
    for (char c : code) {
        if (!isCodeCharacter(c)) {
            return "carrier code \"" + code + "\" may hold only letters, digits, - and _";
        }
    }
    // Every error path above returns before this insert, so a failure leaves the map unchanged.
    // try_emplace leaves an existing key alone: a repeated identical pair succeeds with no change,
    // and a conflicting pair keeps the first code.
    const auto [place, added] = overrides.try_emplace(number, code);
    if (!added && place->second != code) {
        return "number " + number + " is given two carriers: " + place->second + " and " + code;
    }
    return {};
}

const std::string* findCarrierOverride(const CarrierOverrides& overrides, std::string_view number) {
    // Trimming here matches the trimming done on insertion, so the keys compare equal.
    const auto found = overrides.find(trimWhiteSpace(number));
    return found == overrides.end() ? nullptr : &found->second;
}

}  // namespace tarnelo
