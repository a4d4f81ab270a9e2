#pragma once
// Runs a shell command, for tests that read a file back with another program.

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace tarnelo::testing {

// The command's exit status and standard output; -1 when it could not be started.
inline std::pair<int, std::string> runCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    return {::pclose(pipe), output};
}

// Debian's Python, where python3-xlrd and python3-openpyxl live.
inline constexpr const char* kPython = "/usr/bin/python3";

// A path as one word of a shell command line (test folders hold no single quote).
inline std::string shellQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

inline bool pythonHasModule(const std::string& module) {
    return runCommand(std::string(kPython) + " -c 'import " + module + "' 2>/dev/null").first == 0;
}

inline bool haveLibreOffice() {
    return runCommand("command -v soffice >/dev/null").first == 0;
}

}  // namespace tarnelo::testing
