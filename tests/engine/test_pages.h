#pragma once
// Saved service pages for the engine tests.

#include <fstream>
#include <sstream>
#include <string>

#include "support/test_locations.h"

namespace tarnelo::testing {

inline std::string enginePage(const std::string& name) {
    std::ifstream in(testDataDir() + "/engine/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tarnelo::testing
