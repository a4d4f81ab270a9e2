/*
 * A set of held numbers and a stop flag share one mutex; release and stop change them and wake
 * every waiter, and each waiter rechecks its own number.
 */
#include "hold_list.h"

namespace tarnelo::sim {

void HoldList::hold(const std::string& number) {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(number);
}

void HoldList::release(const std::string& number) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(number);
    }
    // Notifying after the lock is released lets woken waiters take the mutex at once.
    changed_.notify_all();
}

bool HoldList::waitWhileHeld(const std::string& number) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !held_.contains(number); });
    return !stopped_;
}

void HoldList::stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

}  // namespace tarnelo::sim
