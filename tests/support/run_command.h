#pragma once
// Runs a shell command, for tests that read a file back with another program.

#include <cstdio>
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

}  // namespace tarnelo::testing
