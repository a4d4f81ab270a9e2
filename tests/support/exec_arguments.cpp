/*
 * Turns the owned argument strings into the null-terminated pointer array execv needs, exiting
 * with 127 if execv returns.
 */
#include "support/exec_arguments.h"

#ifndef _WIN32
#include <unistd.h>

namespace tarnelo::testing {

void execArguments(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace tarnelo::testing

#endif
