#pragma once
// Starts a command of the user's for each changed row (--on-change) without a shell: the
// row goes into the command's environment, never into its arguments, so no text from the
// service is ever read as a command. A few run at once; one that hangs is stopped.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnelo::cli {

struct HookLimits {
    int maxRunning = 4;                         // commands running at once
    std::chrono::milliseconds timeout{60'000};  // a command running longer is killed
};

// NAME=value pairs added to the program's own environment (replacing same-named ones).
using HookEnvironment = std::vector<std::pair<std::string, std::string>>;

// Receives what is to be said about a finished command, as whole lines ending in "\n".
using HookReport = std::function<void(const std::string& text)>;

class HookRunner {
public:
    // `command` is the program (looked up in PATH when it has no "/") and its arguments.
    HookRunner(std::vector<std::string> command, HookReport report, HookLimits limits = {});
    ~HookRunner();  // waits for the commands still running
    HookRunner(const HookRunner&) = delete;
    HookRunner& operator=(const HookRunner&) = delete;

    // Starts the command with `environment`; first waits while maxRunning of them run.
    // `tag` (the waybill number) prefixes everything reported about this one: each line it
    // wrote to standard error ("TAG: line"), and a non-zero exit status, a kill after the
    // time-out or a failure to start. Its standard input and output are the null device,
    // so nothing it prints mixes with the rows on our standard output.
    void start(const std::string& tag, const HookEnvironment& environment);

    // Returns once every command started has ended (or been killed) and been reported.
    void waitAll();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tarnelo::cli
