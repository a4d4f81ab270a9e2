#pragma once
// Numbers whose answers are held back until a test lets them go, so that a client can be
// seen while a request about the number is outstanding, however fast the machine. Safe to
// use from several connections.

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

namespace tarnelo::sim {

class HoldList {
public:
    // From now on, requests about `number` wait in waitWhileHeld().
    void hold(const std::string& number);
    // The waiting requests about `number` go on, and later ones do not wait.
    void release(const std::string& number);
    // Returns at once unless `number` is held; false when the wait was ended by stop().
    bool waitWhileHeld(const std::string& number);
    // Ends every wait for good: the simulator stops.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> held_;
    bool stopped_ = false;
};

}  // namespace tarnelo::sim
