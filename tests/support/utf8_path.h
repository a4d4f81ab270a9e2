#pragma once
// File names as UTF-8 text for the arguments of the programs a test starts. path::string()
// converts to the ANSI code page on Windows and fails for names it cannot hold.

#include <filesystem>
#include <string>

namespace tarnelo::testing {

inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tarnelo::testing
