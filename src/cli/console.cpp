#include "cli/console.h"

#include <cerrno>

#ifdef _WIN32
// windows.h first: shellapi.h relies on the types it declares.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdlib>
#else
#include <unistd.h>
#endif

namespace tarnelo::cli {
namespace {

// fwrite and fflush; the error number of the first failure (EPIPE: the reader went away).
int writeBytes(std::FILE* stream, std::string_view bytes) {
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (std::fflush(stream) == 0 && written) {
        return 0;
    }
    return errno != 0 ? errno : EIO;
}

}  // namespace

#ifdef _WIN32
namespace {

// What the console used before we changed it; 0 when nothing is to be put back.
UINT originalOutputCodePage = 0;
UINT originalInputCodePage = 0;

void restoreCodePages() {
    if (originalOutputCodePage != 0) {
        SetConsoleOutputCP(originalOutputCodePage);
    }
    if (originalInputCodePage != 0) {
        SetConsoleCP(originalInputCodePage);
    }
}

HANDLE consoleHandle(std::FILE* stream) {
    const intptr_t raw = _get_osfhandle(_fileno(stream));
    if (raw == -1) {
        return nullptr;
    }
    const auto handle = reinterpret_cast<HANDLE>(raw);
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    }
    return wide;
}

}  // namespace

void prepareConsole() {
    const UINT output = GetConsoleOutputCP();
    const UINT input = GetConsoleCP();
    if (output != 0 && output != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        originalOutputCodePage = output;
    }
    if (input != 0 && input != CP_UTF8 && SetConsoleCP(CP_UTF8)) {
        originalInputCodePage = input;
    }
    if (originalOutputCodePage != 0 || originalInputCodePage != 0) {
        std::atexit(restoreCodePages);
    }
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> utf8Arguments(int, char**) {
    // argv holds ANSI text; the wide command line has every character.
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? static_cast<std::size_t>(bytes - 1) : 0, '\0');
        if (bytes > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        }
        arguments.push_back(std::move(text));
    }
    LocalFree(wide);
    return arguments;
}

bool isTerminal(std::FILE* stream) {
    // _isatty is also true for NUL and other character devices.
    return consoleHandle(stream) != nullptr;
}

const char* endOfInputKeys() {
    return "Ctrl+Z, Enter";
}

bool terminalErasesLines(std::FILE*) {
    // Consoles before Windows 10 print ESC[K as text, and Wine's console accepts the
    // escape-sequence mode but prints it too: the progress line pads with blanks instead.
    return false;
}

int writeText(std::FILE* stream, std::string_view utf8) {
    if (HANDLE console = consoleHandle(stream)) {
        std::fflush(stream);
        const std::wstring wide = wideFromUtf8(utf8);
        const wchar_t* data = wide.data();
        auto left = static_cast<DWORD>(wide.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console, data, left, &written, nullptr) || written == 0) {
                return EIO;
            }
            data += written;
            left -= written;
        }
        return 0;
    }
    return writeBytes(stream, utf8);
}

#else

void prepareConsole() {}

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

bool terminalErasesLines(std::FILE*) {
    return true;
}

const char* endOfInputKeys() {
    return "Ctrl+D";
}

int writeText(std::FILE* stream, std::string_view utf8) {
    return writeBytes(stream, utf8);
}

#endif

std::filesystem::path pathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tarnelo::cli
