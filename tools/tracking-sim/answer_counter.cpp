/*
 * A pair's first lookup inserts 0, and the post-increment returns the count from before this call.
 */
#include "answer_counter.h"

namespace tarnelo::sim {

std::size_t AnswerCounter::next(const std::string& number, const std::string& code) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return asked_[{number, code}]++;
}

}  // namespace tarnelo::sim
