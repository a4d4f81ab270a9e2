#pragma once
// The demo list of examples/, which tracking-sim's demo scenario knows.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_locations.h"

namespace tarnelo::testing {

inline std::filesystem::path demoNumbersFile() {
    return std::filesystem::path(testDataDir()) / ".." / ".." / "examples" / "demo-numbers.txt";
}

// Its numbers in order, without line ends or empty lines.
inline std::vector<std::string> demoNumbers() {
    std::ifstream in(demoNumbersFile());
    std::vector<std::string> numbers;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            numbers.push_back(line);
        }
    }
    return numbers;
}

}  // namespace tarnelo::testing
