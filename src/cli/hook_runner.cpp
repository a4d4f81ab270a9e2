/*
 * Runs the on-change command once per changed row, with at most maxRunning copies at a time and
 * each copy limited by a time-out. HookRunner::start blocks, pumping, until a slot is free, then
 * launches the command with the hook variables merged into the current environment, then pumps
 * once without waiting. A pump waits at most 20 ms for activity, collects ended commands, kills
 * those past the time-out, and hands each failure message to the report callback. On POSIX, the
 * command's standard error is gathered through a non-blocking pipe, capped in size and prefixed
 * with the row's tag. On Windows, the command writes to our standard error directly. waitAll and
 * the destructor pump until nothing is left running.
 */
#include "cli/hook_runner.h"

#include <algorithm>
#include <cstring>

#include "cli/console.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// The process environment, which start copies for each command before adding the hook variables.
extern char** environ;
#endif

namespace tarnelo::cli {
namespace {

using Clock = std::chrono::steady_clock;

// What a command may leave on standard error; more is read and dropped.
constexpr std::size_t kMaxErrorBytes = 64 * 1024;

// Example: 30000 ms gives "30 s", and 1500 ms gives "1500 ms".
std::string secondsText(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0) {
        return std::to_string(ms / 1000) + " s";
    }
    return std::to_string(ms) + " ms";
}

#ifndef _WIN32
// Each line of `text` prefixed with "TAG: ", every line ended by "\n". (The Windows runner
// passes a command's standard error through instead of collecting it.)
std::string prefixedLines(const std::string& tag, const std::string& text) {
    // Example: with tag "T", "a\nb" gives "T: a\nT: b\n". A trailing "\n" adds no empty line, but
    // "a\n\nb" keeps the blank middle line as "T: \n". Empty text gives "".
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        out += tag + ": " + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}
#endif

}  // namespace

#ifndef _WIN32

struct HookRunner::State {
    struct Running {
        pid_t pid = -1;
        int errorFd = -1;  // -1 once the pipe reached its end
        std::string tag;
        std::string error;
        // Set once any bytes were dropped, so finish can add a note that output was left out.
        bool errorCut = false;
        Clock::time_point started;
    };

    std::vector<std::string> command;
    HookReport report;
    HookLimits limits;
    std::vector<Running> running;

    // Drains the pipe until it would block, reaches its end or fails. At most kMaxErrorBytes are
    // kept. Example: with 65000 bytes kept and 4096 read, only 536 are appended and errorCut is
    // set.
    void readError(Running& hook) {
        char buffer[4096];
        while (hook.errorFd >= 0) {
            const ssize_t n = ::read(hook.errorFd, buffer, sizeof buffer);
            if (n > 0) {
                const std::size_t room =
                    kMaxErrorBytes - std::min(kMaxErrorBytes, hook.error.size());
                hook.error.append(buffer, std::min(room, static_cast<std::size_t>(n)));
                hook.errorCut = hook.errorCut || static_cast<std::size_t>(n) > room;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // When n is 0 the errno test is skipped. End of file or a real error closes the pipe,
            // while EAGAIN keeps it open for the next round.
            if (n == 0 || errno != EAGAIN) {
                ::close(hook.errorFd);
                hook.errorFd = -1;
            }
            return;  // EAGAIN: nothing more for now
        }
    }

    // Called only after waitpid has collected the process. An exit with status 0 and nothing on
    // standard error reports nothing at all.
    void finish(Running& hook, int status, bool killed) {
        readError(hook);  // what it wrote before it ended; a child of its own may keep the pipe
        // Closed here even before its end is reached, because a process the command started may
        // still hold the write end open.
        if (hook.errorFd >= 0) {
            ::close(hook.errorFd);
            hook.errorFd = -1;
        }
        std::string text = prefixedLines(hook.tag, hook.error);
        if (hook.errorCut) {
            text += hook.tag + ": (more on standard error was left out)\n";
        }
        const std::string intro = hook.tag + ": tarnelo-cli: on-change command";
        // Killed comes first, because the status after SIGKILL would otherwise read as ended by a
        // signal.
        if (killed) {
            text += intro + " stopped after running " + secondsText(limits.timeout) + "\n";
        } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            text += intro + " exited with status " + std::to_string(WEXITSTATUS(status)) + "\n";
        } else if (WIFSIGNALED(status)) {
            text += intro + " ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
        }
        if (!text.empty()) {
            report(text);
        }
    }

    // One round: reads what the commands wrote, reports those that ended and kills those
    // past the time-out. Waits up to `wait` for something to happen.
    void pump(std::chrono::milliseconds wait) {
        // Only pipes still open are polled. Commands whose pipe has ended are seen only through
        // waitpid.
        std::vector<pollfd> fds;
        for (const Running& hook : running) {
            if (hook.errorFd >= 0) {
                fds.push_back({hook.errorFd, POLLIN, 0});
            }
        }
        // Ended commands are found by waitpid: look again every 20 ms at the latest.
        const auto slice = std::min(wait, std::chrono::milliseconds(20));
        ::poll(fds.data(), fds.size(), static_cast<int>(slice.count()));  // EINTR: next round
        const auto now = Clock::now();
        // erase returns the next element, so the iterator moves on only when the command is still
        // running.
        for (auto hook = running.begin(); hook != running.end();) {
            readError(*hook);
            int status = 0;
            pid_t ended = ::waitpid(hook->pid, &status, WNOHANG);
            bool killed = false;
            // waitpid returns 0 while the child runs. The time-out is measured from the moment the
            // command was started.
            if (ended == 0 && now - hook->started >= limits.timeout) {
                // Its own process group: whatever it started goes too.
                ::kill(-hook->pid, SIGKILL);
                // The blocking wait collects the killed process, retrying when a signal interrupts
                // it.
                while ((ended = ::waitpid(hook->pid, &status, 0)) < 0 && errno == EINTR) {
                }
                killed = true;
            }
            if (ended == 0) {
                ++hook;
                continue;
            }
            finish(*hook, status, killed);
            hook = running.erase(hook);
        }
    }

    // Merges the environment and launches one command. On failure it reports the reason and adds
    // nothing to running, so the slot stays free.
    void start(const std::string& tag, const HookEnvironment& environment) {
        std::vector<std::string> entries;
        // An inherited entry is dropped only when its name equals a hook variable's name: the test
        // needs "=" right after the name, so TARNELO_NUMBERX is kept.
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const bool replaced =
                std::any_of(environment.begin(), environment.end(), [&](const auto& pair) {
                    return std::strncmp(*entry, pair.first.c_str(), pair.first.size()) == 0 &&
                           (*entry)[pair.first.size()] == '=';
                });
            if (!replaced) {
                entries.emplace_back(*entry);
            }
        }
        for (const auto& [name, value] : environment) {
            entries.push_back(name + "=" + value);
        }
        // The pointers point into entries and args, which must stay unchanged until posix_spawnp
        // has returned.
        std::vector<char*> envp;
        for (std::string& entry : entries) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);

        int pipeFds[2];
        // O_CLOEXEC stops both ends leaking into this and later commands. The dup2 onto descriptor
        // 2 gives the child a copy without that flag.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            report(tag + ": tarnelo-cli: on-change command not started: " + std::strerror(errno) +
                   "\n");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input and output go to /dev/null, and standard error goes to the pipe's write
        // end.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A process group of its own, so the time-out kills what it started as well and a
        // Ctrl+C at the terminal stops us (we wait for it), not the command half way. We
        // ignore SIGPIPE; the command gets the usual dispositions back.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigset_t noneBlocked;
        sigemptyset(&noneBlocked);
        posix_spawnattr_setflags(
            &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // Group 0 makes the child lead a group numbered by its own pid, which is what kill(-pid)
        // in pump relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &noneBlocked);
        pid_t pid = -1;
        const int failure =
            ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pipeFds[1]);
        if (failure != 0) {
            ::close(pipeFds[0]);
            report(tag + ": tarnelo-cli: on-change command not started: cannot run " +
                   command.front() + ": " + std::strerror(failure) + "\n");
            return;
        }
        ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
        running.push_back({pid, pipeFds[0], tag, {}, false, Clock::now()});
    }
};

#else  // _WIN32

// On Windows the command inherits our standard error (its lines come through unprefixed);
// exit status, time-out and concurrency are handled as elsewhere.
struct HookRunner::State {
    struct Running {
        HANDLE process = nullptr;
        std::string tag;
        Clock::time_point started;
    };

    std::vector<std::string> command;
    HookReport report;
    HookLimits limits;
    std::vector<Running> running;

    // The same round as on POSIX, but without a pipe: only process ends and time-outs are looked
    // at.
    void pump(std::chrono::milliseconds wait) {
        std::vector<HANDLE> handles;
        for (const Running& hook : running) {
            handles.push_back(hook.process);
        }
        if (!handles.empty()) {
            // Returns when any process ends, or after at most 20 ms. With nothing running it is
            // skipped.
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                                   static_cast<DWORD>(std::min<long long>(wait.count(), 20)));
        }
        const auto now = Clock::now();
        for (auto hook = running.begin(); hook != running.end();) {
            const std::string intro = hook->tag + ": tarnelo-cli: on-change command";
            bool killed = false;
            // A process that is not signalled is still running. It is left alone until its
            // time-out has passed.
            if (WaitForSingleObject(hook->process, 0) != WAIT_OBJECT_0) {
                if (now - hook->started < limits.timeout) {
                    ++hook;
                    continue;
                }
                TerminateProcess(hook->process, 1);
                WaitForSingleObject(hook->process, INFINITE);
                killed = true;
            }
            DWORD code = 0;
            GetExitCodeProcess(hook->process, &code);
            CloseHandle(hook->process);
            if (killed) {
                report(intro + " stopped after running " + secondsText(limits.timeout) + "\n");
            } else if (code != 0) {
                report(intro + " exited with status " + std::to_string(code) + "\n");
            }
            hook = running.erase(hook);
        }
    }

    void start(const std::string& tag, const HookEnvironment& environment) {
        std::vector<std::wstring> entries;
        if (wchar_t* block = GetEnvironmentStringsW(); block != nullptr) {
            // The block is a row of NUL-terminated entries, ended by an empty one.
            for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
                const std::wstring text = entry;
                const bool replaced =
                    std::any_of(environment.begin(), environment.end(), [&](const auto& pair) {
                        // Names are compared without regard to case, as Windows environment names
                        // are case-insensitive.
                        const std::wstring name = pathFromUtf8(pair.first).wstring() + L"=";
                        return _wcsnicmp(text.c_str(), name.c_str(), name.size()) == 0;
                    });
                if (!replaced) {
                    entries.push_back(text);
                }
            }
            FreeEnvironmentStringsW(block);
        }
        for (const auto& [name, value] : environment) {
            entries.push_back(pathFromUtf8(name + "=" + value).wstring());
        }
        std::vector<const wchar_t*> envp;
        for (const std::wstring& entry : entries) {
            envp.push_back(entry.c_str());
        }
        envp.push_back(nullptr);
        // The arguments hold no spaces (the option is split at them), so the command line
        // _wspawnvpe joins them into reads back as the same arguments.
        std::vector<std::wstring> args;
        for (const std::string& arg : command) {
            args.push_back(pathFromUtf8(arg).wstring());
        }
        std::vector<const wchar_t*> argv;
        for (const std::wstring& arg : args) {
            argv.push_back(arg.c_str());
        }
        argv.push_back(nullptr);
        // With _P_NOWAIT the return value is the process handle, or -1 with errno set.
        const intptr_t process = _wspawnvpe(_P_NOWAIT, argv[0], argv.data(), envp.data());
        if (process == -1) {
            report(tag + ": tarnelo-cli: on-change command not started: cannot run " +
                   command.front() + ": " + std::strerror(errno) + "\n");
            return;
        }
        running.push_back({reinterpret_cast<HANDLE>(process), tag, Clock::now()});
    }
};

#endif

HookRunner::HookRunner(std::vector<std::string> command, HookReport report, HookLimits limits)
    : state_(std::make_unique<State>()) {
    state_->command = std::move(command);
    state_->report = std::move(report);
    state_->limits = limits;
    // Clamped to at least 1, so the wait loop in start always has a way to finish.
    state_->limits.maxRunning = std::max(1, limits.maxRunning);
}

void HookRunner::start(const std::string& tag, const HookEnvironment& environment) {
    if (state_->command.empty()) {
        return;  // nothing to start
    }
    // Blocks the caller in 20 ms rounds until a running command ends or is killed.
    while (static_cast<int>(state_->running.size()) >= state_->limits.maxRunning) {
        state_->pump(std::chrono::milliseconds(20));
    }
    state_->start(tag, environment);
    // A zero wait only collects commands that ended already and does not sleep.
    state_->pump(std::chrono::milliseconds(0));  // reports those that ended meanwhile
}

void HookRunner::waitAll() {
    while (!state_->running.empty()) {
        state_->pump(std::chrono::milliseconds(20));
    }
}

// Destroying the runner blocks until every command has ended or has been stopped by its time-out.
HookRunner::~HookRunner() {
    waitAll();
}

}  // namespace tarnelo::cli
