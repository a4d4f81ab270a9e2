#pragma once
// Starting a program from a test on Windows: the command line quoted the way the C runtime
// splits it again, an environment block, and pipes on the standard streams.

#ifdef _WIN32

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelo::testing {

std::wstring wideFromUtf8(std::string_view text);

// args[0] is the program; every argument survives CommandLineToArgvW unchanged.
std::wstring quotedCommandLine(const std::vector<std::string>& args);

// Our environment without any TARNELO_* variable, plus `extra`, as a CreateProcessW block.
std::wstring environmentWithout(std::string_view prefix,
                                const std::map<std::string, std::string>& extra);

// Our ends of the pipes asked for; the others are null.
struct ChildPipes {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

struct PipeChoice {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Starts the program; returns its process handle (close it) or nullptr when it cannot be
// started. Streams without a pipe are the test's own.
HANDLE startProcess(const std::vector<std::string>& args, const std::wstring* environment,
                    PipeChoice choice, ChildPipes& pipes);

}  // namespace tarnelo::testing

#endif
