#include "engine/carrier_override.h"

#include <array>

namespace tarnelo {

namespace {

constexpr std::array<std::string_view, 6> kWhiteSpace = {" ",
                                                         "\t",
                                                         "\xE3\x80\x80" /* U+3000 */,
                                                         "\xC2\xA0" /* U+00A0 */,
                                                         "\xE2\x80\x8B" /* U+200B */,
                                                         "\xEF\xBB\xBF" /* U+FEFF */};

std::string_view trimWhiteSpace(std::string_view text) {
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        for (std::string_view space : kWhiteSpace) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

bool isCodeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

}  // namespace

std::string addCarrierOverride(CarrierOverrides& overrides, std::string_view text) {
    const std::size_t split = text.rfind('=');
    if (split == std::string_view::npos) {
        return "carrier override \"" + std::string(text) + "\" is not NUMBER=CODE";
    }
    const std::string_view number = trimWhiteSpace(text.substr(0, split));
    const std::string_view code = trimWhiteSpace(text.substr(split + 1));
    if (number.empty()) {
        return "carrier override \"" + std::string(text) + "\" names no number";
    }
    if (code.empty()) {
        return "carrier override \"" + std::string(text) + "\" names no carrier code";
    }
    for (char c : code) {
        if (!isCodeCharacter(c)) {
            return "carrier code \"" + std::string(code) +
                   "\" may hold only letters, digits, - and _";
        }
    }
    const auto [place, added] = overrides.try_emplace(std::string(number), code);
    if (!added && place->second != code) {
        return "number " + std::string(number) + " is given two carriers: " + place->second +
               " and " + std::string(code);
    }
    return {};
}

const std::string* findCarrierOverride(const CarrierOverrides& overrides, std::string_view number) {
    const auto found = overrides.find(std::string(trimWhiteSpace(number)));
    return found == overrides.end() ? nullptr : &found->second;
}

}  // namespace tarnelo
