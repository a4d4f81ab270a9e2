#pragma once
// Runs tarnelo-cli as a child process with pipes on all three standard streams.

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tarnelo::testing {

struct CliOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Feeds `input` on standard input and collects both outputs until the program ends.
// The child starts without any TARNELO_* variable of ours; `environment` adds some.
CliOutcome runCli(const std::vector<std::string>& arguments, const std::string& input = "",
                  const std::map<std::string, std::string>& environment = {});

#ifndef _WIN32
// As runCli, and sends `signal` to the program once its standard output holds `trigger`
// (so the signal arrives in the middle of a run), `delay` after that.
CliOutcome runCliAndSignal(const std::vector<std::string>& arguments, const std::string& input,
                           int signal, const std::string& trigger,
                           const std::map<std::string, std::string>& environment = {},
                           std::chrono::milliseconds delay = std::chrono::milliseconds(0));

// As runCliAndSignal, with `trigger` looked for in standard error (a closing line, say).
CliOutcome runCliAndSignalOnError(const std::vector<std::string>& arguments, int signal,
                                  const std::string& trigger,
                                  const std::map<std::string, std::string>& environment = {});

// As runCli, and closes its end of the program's standard output once that holds `trigger`
// (as `| head -1` does); standard error is read to the end.
CliOutcome runCliClosingOutput(const std::vector<std::string>& arguments, const std::string& input,
                               const std::string& trigger);
#endif

}  // namespace tarnelo::testing
