#pragma once
// Where the tests find the checkout's files and the programs of this build.
//
// The places come from the build as compile definitions of test_locations.cpp alone: the
// checkout's folder then reaches that one object file only, and every other test file compiles
// the same in any clone, so a fresh clone's build reuses the compiler cache.

#include <string>

namespace tarnelo::testing {

// tests/data of the checkout.
std::string testDataDir();
// The checkout's top folder.
std::string sourceDir();
// tracking-sim of this build; "tracking-sim" (looked up on PATH) when it is not built.
std::string trackingSimPath();
// tarnelo-cli of this build; empty when it is not built.
std::string cliPath();
// The preloaded library that makes name lookups hang; empty when it is not built.
std::string stallingResolverPath();

}  // namespace tarnelo::testing
