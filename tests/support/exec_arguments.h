#pragma once
// POSIX only. For a forked child of a test: replaces the process by the program args[0] with the
// given arguments, or ends the child with status 127 when it cannot be started.

#include <string>
#include <vector>

namespace tarnelo::testing {

[[noreturn]] void execArguments(std::vector<std::string> args);

}  // namespace tarnelo::testing
