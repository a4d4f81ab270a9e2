#pragma once
// Command line of tracking-sim.

#include <optional>
#include <string>
#include <vector>

namespace tarnelo::sim {

inline constexpr int kDefaultPort = 18080;

struct Options {
    int port = kDefaultPort;
    std::string scenarioFile;
    int latencyMs = 0;
    std::string logFile;
    bool splitPorts = false;
    bool gzip = false;  // every answer gzip-compressed, asked for or not
    bool help = false;
};

// Accepts "--name value" and "--name=value". On a mistake returns nothing and sets error.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

extern const char* const kUsage;

}  // namespace tarnelo::sim
