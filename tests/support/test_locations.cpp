#include "support/test_locations.h"

// The definitions are set on this file's library alone (tests/CMakeLists.txt).

namespace tarnelo::testing {

std::string testDataDir() {
    return TARNELO_TEST_DATA_DIR;
}

std::string sourceDir() {
    return TARNELO_SOURCE_DIR;
}

std::string trackingSimPath() {
#ifdef TRACKING_SIM_PATH
    return TRACKING_SIM_PATH;
#else
    return "tracking-sim";
#endif
}

std::string cliPath() {
#ifdef TARNELO_CLI_PATH
    return TARNELO_CLI_PATH;
#else
    return {};
#endif
}

std::string stallingResolverPath() {
#ifdef TARNELO_STALLING_RESOLVER
    return TARNELO_STALLING_RESOLVER;
#else
    return {};
#endif
}

}  // namespace tarnelo::testing
