/*
 * Decodes request targets. splitTarget drops any fragment and cuts the path from the query at the
 * first "?". It then splits the query on "&" and "=" into an ordered list of pairs, all passed
 * through the shared decode helper. The path keeps "+" as it is, while query keys and values turn
 * it into a space.
 */
#include "query_string.h"

namespace tarnelo::sim {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Copies byte by byte. A "%" takes the two-digit branch only when both following characters are
// hex, so "%4G" or a trailing "%4" is copied unchanged. Example: "a%2Fb+c" with plusIsSpace gives
// "a/b c".
std::string decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    return decode(text, true);
}

// A linear scan in query order, so a repeated key yields its first value. A key given without "="
// yields an empty string, not nullopt.
std::optional<std::string> Target::value(std::string_view key) const {
    for (const auto& [k, v] : query) {
        if (k == key) {
            return v;
        }
    }
    return std::nullopt;
}

Target splitTarget(std::string_view target) {
    Target result;
    const auto fragment = target.find('#');
    target = target.substr(0, fragment);
    const auto mark = target.find('?');
    result.path = decode(target.substr(0, mark), false);
    if (mark == std::string_view::npos) {
        return result;
    }
    auto query = target.substr(mark + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        // Empty pieces from "&&" or a trailing "&" are skipped. Example: "a=1&&b" gives ("a","1")
        // and ("b","").
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            result.query.emplace_back(
                percentDecode(pair.substr(0, eq)),
                eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return result;
}

}  // namespace tarnelo::sim
