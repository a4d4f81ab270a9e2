#pragma once
// tracking-sim's command line as UTF-8 and file names built from it, on every platform
// (on Windows argv holds ANSI text, which cannot carry every file name).

#include <filesystem>
#include <string>
#include <vector>

namespace tarnelo::sim {

// The arguments after the program name.
std::vector<std::string> utf8Arguments(int argc, char** argv);

std::filesystem::path pathFromUtf8(const std::string& text);
// For messages: path::string() would throw on Windows for a name the ANSI code page lacks.
std::string utf8FromPath(const std::filesystem::path& path);

}  // namespace tarnelo::sim
