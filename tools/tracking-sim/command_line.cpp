/*
 * Turns the process arguments into UTF-8 strings and converts between UTF-8 text and paths through
 * u8string, so names outside the local code page survive.
 */
#include "command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>  // after windows.h, whose types it uses
#endif

namespace tarnelo::sim {

#ifdef _WIN32

std::vector<std::string> utf8Arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    // On Windows argv is ignored and the wide command line is split again; entry 0, the program,
    // is skipped as argv[0] is elsewhere.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // With length -1 the byte count includes the terminating null, so the string gets one byte
        // fewer; a result of 0 gives an empty argument.
        std::string text(bytes > 1 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
        if (bytes > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        }
        arguments.push_back(std::move(text));
    }
    LocalFree(wide);
    return arguments;
}

#else

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#endif

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tarnelo::sim
