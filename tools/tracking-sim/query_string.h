#pragma once
// Splitting a request target into its path and decoded query values.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnelo::sim {

// %XX becomes the byte it names and "+" a space, as form-encoded queries have it;
// a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

struct Target {
    std::string path;                                        // decoded
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order

    // The first value of that key.
    std::optional<std::string> value(std::string_view key) const;
};

Target splitTarget(std::string_view target);

}  // namespace tarnelo::sim
