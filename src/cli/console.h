#pragma once
// The console as tarnelo-cli sees it: UTF-8 in and out on every platform.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelo::cli {

// Makes standard output and error carry UTF-8 bytes unchanged. On Windows: binary
// streams and console code page UTF-8 (the one found is put back when the program exits).
void prepareConsole();

// The command-line arguments after the program name, as UTF-8.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// True for a console or terminal; false for files, pipes and (on Windows) the NUL device.
bool isTerminal(std::FILE* stream);

// True when the terminal behind the stream acts on "ESC[K" (erase to the end of the line);
// false on Windows, where some consoles print it as text.
bool terminalErasesLines(std::FILE* stream);

// The keys that end typed input at this system's terminal ("Ctrl+D"; "Ctrl+Z, Enter").
const char* endOfInputKeys();

// Writes UTF-8 text and flushes. On a Windows console the text goes out as UTF-16 in one
// call: the console decodes each write on its own, so a character split between two
// writes would show as U+FFFD. Returns 0, or the error number of a failed write (EPIPE
// when the reader of a pipe went away).
int writeText(std::FILE* stream, std::string_view utf8);

std::filesystem::path pathFromUtf8(const std::string& text);

}  // namespace tarnelo::cli
