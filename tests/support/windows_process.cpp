/*
 * Windows support for starting a test's child program from UTF-8 arguments. Each argument is
 * widened and quoted into one command line, environmentWithout builds an optional CreateProcessW
 * environment block, and startProcess creates the requested pipes and the process. Each pipe's
 * child end is inheritable, placed in STARTUPINFOW and closed here once the child holds it; the
 * test's end is made non-inheritable and handed back through ChildPipes.
 */
#include "support/windows_process.h"

#ifdef _WIN32

#include <mutex>

namespace tarnelo::testing {

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    return wide;
}

namespace {

// Backslashes count only before a quote: 2n+1 of them before a quote make n and a literal
// quote; before the closing quote they must be doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
    // An argument with no blank, tab, newline, vertical tab or quote goes in as it is; an empty
    // one must still be quoted, or it would vanish when the line is split again.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Backslashes before a quote are doubled, plus one to escape the quote itself, so one
            // backslash and a quote come out as three backslashes and the quote; backslashes
            // before any other character stay as they are.
            line.append(2 * backslashes + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line.push_back(c);
    }
    line.append(2 * backslashes, L'\\');
    line.push_back(L'"');
}

bool makePipe(HANDLE& childEnd, HANDLE& ourEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) {
        return false;
    }
    childEnd = childReads ? read : write;
    ourEnd = childReads ? write : read;
    // Only the test's end loses inheritance; a child copy of the input pipe's write end would keep
    // the child's standard input from ever reaching end of file.
    SetHandleInformation(ourEnd, HANDLE_FLAG_INHERIT, 0);
    return true;
}

}  // namespace

std::wstring quotedCommandLine(const std::vector<std::string>& args) {
    std::wstring line;
    for (const auto& argument : args) {
        if (!line.empty()) {
            line.push_back(L' ');
        }
        appendQuoted(line, wideFromUtf8(argument));
    }
    return line;
}

std::wstring environmentWithout(std::string_view prefix,
                                const std::map<std::string, std::string>& extra) {
    const std::wstring widePrefix = wideFromUtf8(prefix);
    std::wstring block;
    if (wchar_t* ours = GetEnvironmentStringsW()) {
        // The block is a run of NAME=value strings, each ending in a null; entries that start with
        // the prefix are dropped, compared case-sensitively.
        for (const wchar_t* entry = ours; *entry != L'\0'; entry += wcslen(entry) + 1) {
            if (std::wstring_view(entry).starts_with(widePrefix)) {
                continue;
            }
            block.append(entry);
            block.push_back(L'\0');
        }
        FreeEnvironmentStringsW(ours);
    }
    for (const auto& [name, value] : extra) {
        block += wideFromUtf8(name) + L"=" + wideFromUtf8(value);
        block.push_back(L'\0');
    }
    // A second null after the last string ends the block; with nothing kept, the block is just
    // that null.
    block.push_back(L'\0');
    return block;
}

HANDLE startProcess(const std::vector<std::string>& args, const std::wstring* environment,
                    PipeChoice choice, ChildPipes& pipes) {
    // Inheritable pipe ends must not reach a child started at the same time by another
    // thread: one start at a time.
    static std::mutex starting;
    const std::lock_guard lock(starting);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::vector<HANDLE> childEnds;
    const auto pipeFor = [&](bool wanted, HANDLE& childSide, HANDLE& ourSide, bool childReads) {
        if (!wanted) {
            return true;
        }
        HANDLE child = nullptr;
        if (!makePipe(child, ourSide, childReads)) {
            return false;
        }
        childSide = child;
        childEnds.push_back(child);
        return true;
    };
    // The && chain stops at the first pipe that cannot be made, and CreateProcessW is then not
    // called; the test's ends made so far are closed below.
    bool ready = pipeFor(choice.input, startup.hStdInput, pipes.input, true) &&
                 pipeFor(choice.output, startup.hStdOutput, pipes.output, false) &&
                 pipeFor(choice.error, startup.hStdError, pipes.error, false);

    PROCESS_INFORMATION process{};
    std::wstring line = quotedCommandLine(args);
    const std::wstring program = wideFromUtf8(args.at(0));
    ready =
        ready && CreateProcessW(
                     program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0,
                     environment != nullptr ? const_cast<wchar_t*>(environment->c_str()) : nullptr,
                     nullptr, &startup, &process);
    // The child ends are closed whether or not the start worked; afterwards only the child holds
    // the write ends of its output pipes, so reading them ends when it exits.
    for (HANDLE child : childEnds) {
        CloseHandle(child);
    }
    if (!ready) {
        for (HANDLE* ours : {&pipes.input, &pipes.output, &pipes.error}) {
            if (*ours != nullptr) {
                CloseHandle(*ours);
                *ours = nullptr;
            }
        }
        return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
}

}  // namespace tarnelo::testing

#endif
