#pragma once
// Waits for a condition another thread or process brings about, instead of sleeping for a
// guessed time: checks it every few milliseconds until it holds or the limit passes.

#include <chrono>
#include <thread>

namespace tarnelo::testing {

inline constexpr std::chrono::seconds kWaitLimit{10};

// True as soon as condition() holds; false when it still does not after limit.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tarnelo::testing
