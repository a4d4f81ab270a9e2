/*
 * Turns the arguments after the program name into CliOptions, or into a one-line reason for
 * refusing them. parseArguments walks the list once, from left to right: positional words become
 * the input file, flag options set booleans, and options with a value take it after "=" or from
 * the next argument. Values are checked strictly by the small parsers in the anonymous namespace,
 * which accept plain decimal digits only. After the loop, rules that tie options together are
 * checked, and only the first rule that fails is reported.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/auto_run_skip.h"
#include "engine/stale_rule.h"

namespace tarnelo::cli {
namespace {

// Only these exact lowercase names are accepted, so "JSON" or "Table" gives nullopt.
std::optional<OutputFormat> formatNamed(std::string_view name) {
    if (name == "table") {
        return OutputFormat::Table;
    }
    if (name == "tsv") {
        return OutputFormat::Tsv;
    }
    if (name == "json") {
        return OutputFormat::Json;
    }
    return std::nullopt;
}

// Exactly one digit from 1 to 8: "10", "0" and "08" are all refused.
std::optional<int> jobCount(std::string_view text) {
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') {
        return std::nullopt;
    }
    return text[0] - '0';
}

// 0 to kStaleDaysMax, digits only.
std::optional<int> staleDays(std::string_view text) {
    // At most two digits, so std::stoi cannot overflow and cannot meet a sign or spaces. "05"
    // gives 5, while "005" is refused by its length.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int days = std::stoi(std::string(text));
    return days <= kStaleDaysMax ? std::optional<int>(days) : std::nullopt;
}

// from..to, digits only.
std::optional<int> minutes(std::string_view text, int from, int to) {
    // At most four digits, so the value is at most 9999 before the range check. Leading zeros
    // pass: "0010" gives 10.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(std::string(text));
    return value >= from && value <= to ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

// Example: "a  b c " gives {"a", "b", "c"}. The empty piece between the two spaces is dropped, and
// the trailing space ends the loop.
std::vector<std::string> commandWords(const std::string& value) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < value.size()) {
        // find returns npos for the last word; std::min turns that into the end of the text.
        const std::size_t end = std::min(value.find(' ', start), value.size());
        if (end > start) {
            words.push_back(value.substr(start, end - start));
        }
        // Steps over the space. After the last word this goes past size() and ends the loop.
        start = end + 1;
    }
    return words;
}

// Stops at the first problem and returns at once. The options then hold only what was parsed up to
// that point, so callers must check error first.
ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
    ParsedArguments parsed;
    CliOptions& options = parsed.options;
    bool haveFile = false;
    bool optionsEnded = false;
    bool minAgeGiven = false;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is not an option and becomes the input file name, meaning standard input.
        // After "--", every argument is taken as a file, even one starting with "-".
        const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!looksLikeOption) {
            // Only one positional argument is allowed. This includes a second "--" given after the
            // first one.
            if (haveFile) {
                parsed.error = "more than one input file given";
                return parsed;
            }
            options.inputFile = argument;
            haveFile = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // These flags match only when written in full, so "--help=1" falls through to the split
        // below and is refused as an unknown option named "--help".
        if (argument == "-h" || argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument == "--only-changed") {
            options.onlyChanged = true;
            continue;
        }

        std::string name = argument;
        std::optional<std::string> value;
        // Splits at the first "=" only: "--export=a=b.xls" gives the value "a=b.xls".
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // The six string options are stored as given. The value options listed in the else-if
        // below are parsed after the value is found.
        std::optional<std::string>* target = nullptr;
        if (name == "--main-host") {
            target = &options.mainHost;
        } else if (name == "--wechat-host") {
            target = &options.wechatHost;
        } else if (name == "--mobile-host") {
            target = &options.mobileHost;
        } else if (name == "--export") {
            target = &options.exportFile;
        } else if (name == "--export-history") {
            target = &options.exportHistoryFile;
        } else if (name == "--state") {
            target = &options.stateFile;
        } else if (name != "--format" && name != "--carrier" && name != "--jobs" &&
                   name != "--stale-days" && name != "--watch" && name != "--min-age" &&
                   name != "--on-change") {
            parsed.error = "unknown option " + name;
            return parsed;
        }
        // Without "=", the next argument is taken whatever it looks like. "--state --only-changed"
        // stores "--only-changed" as the state file.
        if (!value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = "option " + name + " needs a value";
                return parsed;
            }
            value = arguments[++i];
        }
        // Catches both "--format=" and an empty next argument.
        if (value->empty()) {
            parsed.error = "option " + name + " needs a value";
            return parsed;
        }

        // A repeated option overwrites the earlier value, except --carrier, which adds one
        // override each time.
        if (target != nullptr) {
            *target = *value;
        } else if (name == "--format") {
            options.format = formatNamed(*value);
            if (!options.format) {
                parsed.error = "unknown format " + *value + " (table, tsv or json)";
                return parsed;
            }
        } else if (name == "--carrier") {
            if (const std::string problem = addCarrierOverride(options.carriers, *value);
                !problem.empty()) {
                parsed.error = "--carrier " + *value + ": " + problem;
                return parsed;
            }
        } else if (name == "--stale-days") {
            const std::optional<int> days = staleDays(*value);
            if (!days) {
                parsed.error = "--stale-days takes a number from 0 to 30, not " + *value;
                return parsed;
            }
            options.staleDays = *days;
        } else if (name == "--watch") {
            options.watchMinutes = minutes(*value, 1, kMaxSkipMinutes);
            if (!options.watchMinutes) {
                parsed.error = "--watch takes minutes from 1 to 1440, not " + *value;
                return parsed;
            }
        } else if (name == "--min-age") {
            const std::optional<int> age = minutes(*value, 0, kMaxSkipMinutes);
            if (!age) {
                parsed.error = "--min-age takes minutes from 0 to 1440, not " + *value;
                return parsed;
            }
            options.minAgeMinutes = *age;
            minAgeGiven = true;
        } else if (name == "--on-change") {
            options.onChange = commandWords(*value);
            if (options.onChange.empty()) {
                parsed.error = "option --on-change needs a command";
                return parsed;
            }
        } else {
            const std::optional<int> jobs = jobCount(*value);
            if (!jobs) {
                parsed.error = "--jobs takes a number from 1 to 8, not " + *value;
                return parsed;
            }
            options.jobs = *jobs;
        }
    }
    // The order of these checks decides which message is shown when several rules fail at once.
    if (options.onlyChanged && !options.stateFile) {
        parsed.error = "--only-changed needs --state FILE";
    } else if (!options.onChange.empty() && !options.stateFile) {
        parsed.error = "--on-change needs --state FILE (rows change against it)";
    } else if (options.watchMinutes && !options.stateFile) {
        parsed.error = "--watch needs --state FILE (each run is compared with the one before)";
    } else if (options.watchMinutes && (options.inputFile.empty() || options.inputFile == "-")) {
        parsed.error = "--watch needs a list FILE (standard input cannot be read again)";
    } else if (minAgeGiven && !options.watchMinutes) {
        parsed.error = "--min-age needs --watch MINUTES";
    }
    return parsed;
}

}  // namespace tarnelo::cli
