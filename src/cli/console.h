#pragma once
// The console as tarnelo-cli sees it: UTF-8 in and out on every platform.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnelo::cli {

// Makes standard output and error carry UTF-8 bytes unchanged (on Windows: console code
// page UTF-8 and binary streams, so Chinese survives code page 936).
void prepareConsole();

// The command-line arguments after the program name, as UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv);

bool isTerminal(std::FILE* stream);

std::filesystem::path pathFromUtf8(const std::string& text);

}  // namespace tarnelo::cli
