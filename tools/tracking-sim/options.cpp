/*
 * Turns tracking-sim's argument list into Options in a single pass. Each argument is either a
 * switch or a name whose value comes from "=value" or from the next argument, and numbers are
 * checked against a range. The first mistake sets error and returns nothing. A name given twice
 * keeps its last value.
 */
#include "options.h"

#include <charconv>

namespace tarnelo::sim {
namespace {

// from_chars has to consume the whole text, so "12x", " 12" and "+12" are rejected. A value too
// large for int fails with result_out_of_range.
bool parseNumber(const std::string& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < low ||
        value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

const char* const kUsage =
    "usage: tracking-sim [--port P] [--scenario FILE] [--latency-ms N] [--log FILE]\n"
    "                    [--split-ports] [--gzip]\n"
    "A local stand-in for the tracking service and the announcement feeds on 127.0.0.1.\n"
    "  --port P        listen on port P (default 18080; 0 picks a free port)\n"
    "  --scenario FILE answers from a JSON scenario file before the demo data\n"
    "  --latency-ms N  answer every request after N milliseconds\n"
    "  --log FILE      write one JSON line per request received\n"
    "  --split-ports   main, wechat and mobile host on three ports (P, P+1, P+2)\n"
    "  --gzip          send every answer gzip-compressed, whatever the client asked for\n"
    "While it runs, POST /sim/hold?num=N holds back the answers about number N (its\n"
    "detection and detail requests wait) until POST /sim/release?num=N lets them go.\n";

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, at the first '='. "--log=a=b" gives the
        // name "--log" and the value "a=b", while "-h=x" stays whole and is reported as unknown.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Advances i when it takes the next argument, so "--port 8080" uses up both entries.
        const auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) {
                return inlineValue;
            }
            if (i + 1 < arguments.size()) {
                return arguments[++i];
            }
            error = name + " needs a value";
            return std::nullopt;
        };
        if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--split-ports") {
            options.splitPorts = true;
        } else if (name == "--gzip") {
            options.gzip = true;
        } else if (name == "--port") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // Capped at 65533 so that P+2, used with --split-ports, still fits within 65535.
            if (!parseNumber(*v, 0, 65533, options.port)) {
                error = "--port takes a number from 0 to 65533, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (name == "--latency-ms") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            if (!parseNumber(*v, 0, 3'600'000, options.latencyMs)) {
                error = "--latency-ms takes a number of milliseconds, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (name == "--scenario" || name == "--log") {
            const auto v = value();
            if (!v) {
                return std::nullopt;
            }
            // Rejects an empty value such as "--log=".
            if (v->empty()) {
                error = name + " needs a file name";
                return std::nullopt;
            }
            (name == "--scenario" ? options.scenarioFile : options.logFile) = *v;
        } else {
            // Quotes the argument as given, including any "=value".
            error = "unknown argument \"" + arguments[i] + "\"";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace tarnelo::sim
