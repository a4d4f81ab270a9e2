#pragma once
// The values of the settings file as the window reads them back: switches and whole
// numbers written as text, which a hand-edited or damaged file may hold in any shape.
// A value that does not read gives nullopt, and the setting keeps its default.

#include <optional>
#include <string_view>

namespace tarnelo {

// "true"/"1" or "false"/"0", in any letter case, white space around allowed.
std::optional<bool> parseSettingSwitch(std::string_view text);

// A whole decimal number with an optional sign, white space around allowed; nullopt for
// anything else and for numbers outside int.
std::optional<int> parseSettingNumber(std::string_view text);

}  // namespace tarnelo
