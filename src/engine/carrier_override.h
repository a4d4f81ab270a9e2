#pragma once
// Carriers the user names for particular numbers: such a number skips auto-detection and
// its detail page is asked for that carrier directly. tarnelo-cli takes them as
// "--carrier NUMBER=CODE" (repeatable).

#include <map>
#include <string>
#include <string_view>

namespace tarnelo {

// Waybill number (without the white space a list line loses) to carrier code.
using CarrierOverrides = std::map<std::string, std::string>;

// Reads one "NUMBER=CODE" into `overrides`. The text splits at its last "="; number and
// code lose leading and trailing white space (U+0020, U+3000, tab, U+00A0, U+200B, U+FEFF).
// The code must be letters, digits, "-" and "_" only (as the service's codes are). Returns "" on
// success, otherwise a one-line reason and `overrides` stays as it was. The same pair given twice
// is fine; a second, different code for a number is an error.
std::string addCarrierOverride(CarrierOverrides& overrides, std::string_view text);

// The code named for `number` (compared without its surrounding white space), or nullptr.
const std::string* findCarrierOverride(const CarrierOverrides& overrides, std::string_view number);

}  // namespace tarnelo
