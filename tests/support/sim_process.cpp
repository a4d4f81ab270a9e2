#include "support/sim_process.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include "support/windows_process.h"
#else
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "support/exec_arguments.h"
#endif

#include "support/test_locations.h"

namespace tarnelo::testing {

#ifdef _WIN32
namespace {

// Reads one line from the pipe, giving up after the deadline. Pipes cannot be waited on,
// so it looks for bytes every few milliseconds.
bool readLine(HANDLE pipe, std::string& line, int timeoutMs) {
    line.clear();
    // One deadline covers the whole line, so a slow trickle of bytes cannot stretch the wait past
    // timeoutMs.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (true) {
        DWORD available = 0;
        // A failed peek, as when the child has closed its end of the pipe, ends the read as a
        // failure.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available == 0) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            Sleep(5);
            continue;
        }
        char c = 0;
        DWORD got = 0;
        if (!ReadFile(pipe, &c, 1, &got, nullptr) || got != 1) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        // Carriage returns are dropped, so a CRLF line parses like an LF one.
        if (c != '\r') {
            line.push_back(c);
        }
    }
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> extraArguments) {
    std::vector<std::string> args = {trackingSimPath(), "--port", "0"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());
    ChildPipes pipes;
    process_ = startProcess(args, nullptr, {.output = true}, pipes);
    if (process_ == nullptr) {
        return;
    }
    std::string line;
    // If no first line comes within ten seconds, port_ stays 0 and running() is false.
    if (readLine(pipes.output, line, 10'000)) {
        int port = 0;
        if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
            port_ = port;
        }
        while (readLine(pipes.output, line, 100)) {
            banner_.push_back(line);
        }
    }
    // After the banner the output is no longer read, so the parent's end of the pipe is closed.
    CloseHandle(pipes.output);
}

SimProcess::~SimProcess() {
    if (process_ != nullptr) {
        // No signals on Windows; the request log is flushed line by line, so nothing is lost.
        TerminateProcess(process_, 1);
        // Waiting after TerminateProcess makes sure the child has ended before its handle is
        // closed.
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
}

#else
namespace {

// Reads one line from the pipe, giving up after the deadline.
bool readLine(int fd, std::string& line, int timeoutMs) {
    line.clear();
    char c = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        // Each byte gets the full timeout here, so a whole line can take longer than timeoutMs;
        // poll returns 0 on timeout and a negative value on error.
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return false;
        }
        if (::read(fd, &c, 1) != 1) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line.push_back(c);
    }
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> extraArguments) {
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {trackingSimPath(), "--port", "0"};
    args.insert(args.end(), extraArguments.begin(), extraArguments.end());

    pid_ = ::fork();
    // In the child, stdout is redirected into the pipe's write end and both original ends are
    // closed before exec; execArguments does not return.
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        execArguments(std::move(args));
    }
    ::close(out[1]);

    std::string line;
    // The parent has already closed its write end, so a child that dies early gives end-of-file
    // and the read fails without waiting ten seconds.
    if (readLine(out[0], line, 10'000)) {
        int port = 0;
        if (std::sscanf(line.c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
            port_ = port;
        }
        // Any further banner lines arrive right after the first one.
        while (readLine(out[0], line, 100)) {
            banner_.push_back(line);
        }
    }
    ::close(out[0]);
}

SimProcess::~SimProcess() {
    // A failed fork leaves pid_ at -1, which this check skips; otherwise the child gets SIGTERM
    // and waitpid reaps it.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

#endif

std::string SimProcess::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

}  // namespace tarnelo::testing
