#pragma once
// Counts the detail requests for each number and carrier code, so a scenario can let a
// parcel's page move on from one run to the next. Safe to use from several connections.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace tarnelo::sim {

class AnswerCounter {
public:
    // How many times this number and code were asked for before (0 the first time).
    std::size_t next(const std::string& number, const std::string& code);

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::size_t> asked_;
};

}  // namespace tarnelo::sim
