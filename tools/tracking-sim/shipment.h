#pragma once
// The plain values the simulated service talks about.

#include <string>

namespace tarnelo::sim {

struct Carrier {
    std::string code;
    std::string name;
};

// One tracking event as the detail page shows it.
struct Event {
    std::string date;  // "2026-03-01"
    std::string time;  // "08:15:00"
    std::string text;  // written into the page verbatim
};

}  // namespace tarnelo::sim
