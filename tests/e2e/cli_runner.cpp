/*
 * Starts tarnelo-cli as a child process with all three standard streams piped, feeds it the given
 * input, and collects its output, error text and exit status. On Windows, a writer thread and an
 * error-reading thread run beside the main thread's read of standard output. Elsewhere, a forked
 * child gets the pipes and an environment without inherited TARNELO_ variables, and the parent
 * serves writing and both reads from one poll loop. The POSIX entry points differ only in the
 * SignalPlan they give runChild, which can signal the child or close its output once a trigger
 * text appears.
 */
#include "e2e/cli_runner.h"

#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <thread>

#include "support/windows_process.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/exec_arguments.h"

extern char** environ;
#endif

#include "support/test_locations.h"

namespace tarnelo::testing {

namespace {

// tarnelo-cli of this build, or the one on PATH where it is not built.
std::string cliProgram() {
    const std::string path = cliPath();
    return path.empty() ? "tarnelo-cli" : path;
}

}  // namespace

#ifdef _WIN32

namespace {

// Appends until ReadFile fails or returns zero bytes, which for a pipe happens once every writing
// end is closed.
void readAll(HANDLE pipe, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
}

}  // namespace

CliOutcome runCli(const std::vector<std::string>& arguments, const std::string& input,
                  const std::map<std::string, std::string>& environment) {
    std::vector<std::string> args = {cliProgram()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    const std::wstring block = environmentWithout("TARNELO_", environment);
    ChildPipes pipes;
    HANDLE process =
        startProcess(args, &block, {.input = true, .output = true, .error = true}, pipes);
    if (process == nullptr) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    CliOutcome outcome;
    // Pipes cannot be polled: a thread per stream keeps the child from blocking on any.
    std::thread writer([&] {
        DWORD written = 0;
        std::size_t at = 0;
        while (at < input.size() &&
               WriteFile(pipes.input, input.data() + at, static_cast<DWORD>(input.size() - at),
                         &written, nullptr)) {
            at += written;
        }
        // Closing the input handle gives the child end-of-input; a child that reads standard input
        // to the end would otherwise wait forever.
        CloseHandle(pipes.input);
    });
    std::thread errors([&] { readAll(pipes.error, outcome.err); });
    readAll(pipes.output, outcome.out);
    // Both threads use `outcome` and the pipe handles by reference, so they must finish before the
    // wait below and before those handles close.
    errors.join();
    writer.join();
    // Once the streams have ended, the child gets 60 s to exit; after that it is terminated with
    // code 1, and waited for so its exit code can be read.
    if (WaitForSingleObject(process, 60'000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    outcome.exitCode = static_cast<int>(code);
    CloseHandle(process);
    CloseHandle(pipes.output);
    CloseHandle(pipes.error);
    return outcome;
}

#else

namespace {

// A default plan makes runChild a plain run; `signal` and `closeOutput` both wait for `trigger`.
struct SignalPlan {
    int signal = 0;  // 0: none
    std::string trigger;
    bool closeOutput = false;  // close standard output's reading end instead of signalling
    std::chrono::milliseconds delay{0};  // between the trigger and the signal
    bool triggerOnError = false;         // look for the trigger in standard error
};

CliOutcome runChild(const std::vector<std::string>& arguments, const std::string& input,
                    const std::map<std::string, std::string>& environment, SignalPlan plan) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> args = {cliProgram()};
    args.insert(args.end(), arguments.begin(), arguments.end());

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Only descriptors 0 to 2 may stay on the pipes: a child that kept `in[1]` would never see
        // end-of-input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        // Names are gathered first because unsetenv changes `environ` while it is being walked;
        // "TARNELO_MAIN_HOST=x" gives the 17-character name.
        std::vector<std::string> names;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "TARNELO_", 8) == 0) {
                names.emplace_back(*e, std::strchr(*e, '=') - *e);
            }
        }
        for (const auto& name : names) {
            ::unsetenv(name.c_str());
        }
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        execArguments(std::move(args));
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Writing must not block while the child waits for us to read its output.
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    // With SIGPIPE ignored, writing to a child that closed its input fails with an error, and the
    // write step closes `inFd`, instead of the test process being killed.
    std::signal(SIGPIPE, SIG_IGN);

    CliOutcome outcome;
    std::size_t written = 0;
    int inFd = in[1];
    // Empty input is closed at once so the child sees end-of-input; -1 makes poll skip the third
    // slot.
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    char buffer[4096];
    while (outOpen || errOpen) {
        // Closed streams get -1, which poll skips.
        pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0},
                         {inFd, POLLOUT, 0}};
        // Sixty seconds with nothing ready, or a failed poll, kills the child and leaves the loop;
        // its exit code then comes out as -1.
        if (::poll(fds, 3, 60'000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            bool& open = i == 0 ? outOpen : errOpen;
            // POLLHUP counts too, since a closed writer may report only that; read then returns 0
            // and the stream is marked closed.
            if (open && (fds[i].revents & (POLLIN | POLLHUP))) {
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    open = false;
                } else {
                    (i == 0 ? outcome.out : outcome.err)
                        .append(buffer, static_cast<std::size_t>(n));
                }
                const std::string& watched = plan.triggerOnError ? outcome.err : outcome.out;
                // The whole text read so far is searched, so a trigger split across two reads is
                // still found; resetting `signal` sends it only once, after `delay` during which
                // nothing is read.
                if (plan.signal != 0 && watched.find(plan.trigger) != std::string::npos) {
                    std::this_thread::sleep_for(plan.delay);
                    ::kill(pid, plan.signal);
                    plan.signal = 0;
                }
                // After this close, the child's writes to standard output fail; -1 stops the close
                // at the end, and standard error is still read to its end.
                if (plan.closeOutput && outOpen &&
                    outcome.out.find(plan.trigger) != std::string::npos) {
                    ::close(out[0]);
                    out[0] = -1;
                    outOpen = false;
                }
            }
        }
        // POLLERR and POLLHUP wake the write too, so a child that closed its input makes the write
        // fail and `inFd` close. Writes may be partial under O_NONBLOCK, so `written` keeps the
        // offset.
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if (n < 0 || written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) {
        ::close(inFd);
    }
    if (out[0] >= 0) {
        ::close(out[0]);
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, including the SIGKILL above, yields -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

}  // namespace

CliOutcome runCli(const std::vector<std::string>& arguments, const std::string& input,
                  const std::map<std::string, std::string>& environment) {
    return runChild(arguments, input, environment, {});
}

CliOutcome runCliAndSignal(const std::vector<std::string>& arguments, const std::string& input,
                           int signal, const std::string& trigger,
                           const std::map<std::string, std::string>& environment,
                           std::chrono::milliseconds delay) {
    return runChild(arguments, input, environment, {signal, trigger, false, delay});
}

CliOutcome runCliAndSignalOnError(const std::vector<std::string>& arguments, int signal,
                                  const std::string& trigger,
                                  const std::map<std::string, std::string>& environment) {
    // `triggerOnError` is set apart from the positional initialiser; this run gets no input.
    SignalPlan plan{signal, trigger, false, std::chrono::milliseconds(0)};
    plan.triggerOnError = true;
    return runChild(arguments, "", environment, plan);
}

CliOutcome runCliClosingOutput(const std::vector<std::string>& arguments, const std::string& input,
                               const std::string& trigger) {
    // Signal 0 makes this plan only close the output, with no extra environment.
    return runChild(arguments, input, {}, {0, trigger, true});
}

#endif

}  // namespace tarnelo::testing
