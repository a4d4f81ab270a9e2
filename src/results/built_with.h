// The libraries built into the programs, with the versions linked and their licences, for
// `--version` and the window's 关于 box. Their full notices ship beside the programs.
#pragma once

#include <string>
#include <vector>

namespace tarnelo {

struct BuiltInLibrary {
    std::string name;
    std::string version;  // as the library reports it at run time where it can
    std::string licence;  // SPDX identifier(s)
};

// Tarnelo's own version ("1.3").
std::string tarneloVersion();

// The libraries of the core (not the window's Qt), in a fixed order.
std::vector<BuiltInLibrary> coreLibraries();

}  // namespace tarnelo
