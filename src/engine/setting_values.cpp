/*
 * Reads the text of a settings value as a switch or an int. Both parsers first pass it through
 * trimmed, which alternates ASCII trimming with trimWhiteSpace until the text stops changing.
 * parseSettingSwitch then compares the word with fixed spellings. parseSettingNumber strips one
 * sign, reads the digits with from_chars into a long long, and checks the result against the int
 * range. Text of any other shape gives nullopt.
 */
#include "engine/setting_values.h"

#include <charconv>
#include <limits>
#include <string>

#include "net/text.h"

namespace tarnelo {
namespace {

// The white space a settings value may carry around it: ASCII blanks and line breaks, and
// what trimWhiteSpace takes from a waybill number (U+3000, no-break space, ...).
std::string trimmed(std::string_view text) {
    constexpr std::string_view kAsciiBlanks = " \t\r\n\v\f";
    std::string result(text);
    // Repeats until a pass changes nothing, so blanks of both kinds are removed even when they are
    // nested in any order around the value.
    for (std::string previous; previous != result;) {
        previous = result;
        const std::size_t first = result.find_first_not_of(kAsciiBlanks);
        // Text made only of ASCII blanks becomes empty, and both parsers then reject it.
        result = first == std::string::npos
                     ? std::string()
                     : trimWhiteSpace(std::string_view(result).substr(
                           first, result.find_last_not_of(kAsciiBlanks) - first + 1));
    }
    return result;
}

// `lowerWord` must already be lower case; only ASCII A-Z are folded, and every other byte must
// match exactly.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lowerWord[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<bool> parseSettingSwitch(std::string_view text) {
    const std::string word = trimmed(text);
    // Only the exact digits "1" and "0" count, so "01" or "+1" is not a switch.
    if (equalsIgnoringCase(word, "true") || word == "1") {
        return true;
    }
    if (equalsIgnoringCase(word, "false") || word == "0") {
        return false;
    }
    return std::nullopt;
}

std::optional<int> parseSettingNumber(std::string_view text) {
    const std::string number = trimmed(text);
    std::string_view digits = number;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars accepts a '-' of its own, so without this digit check "--5" would lose one sign
    // here and still read as 5.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        return std::nullopt;  // also "+-1" and " - 1"
    }
    // Parsed as a wider magnitude, so that the most negative int reads too.
    long long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The end check rejects trailing text such as "12abc"; a magnitude too large for long long
    // comes back as an error.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // "-2147483648" reads as magnitude 2147483648, which fits long long; negated it equals int's
    // minimum and passes the range test.
    const long long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace tarnelo
