#pragma once
// A scenario file fixes the service's answers for chosen numbers (and optionally the
// carrier list and the feeds) instead of the demo data. See README.md for the format.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shipment.h"

namespace tarnelo::sim {

enum class Fault { None, Drop, Http500, InvalidUtf8, Huge, Stall };

// Which of a number's requests a fault hits.
enum class FaultScope { Both, Detect, Detail };

struct Misbehaviour {
    Fault fault = Fault::None;
    FaultScope scope = FaultScope::Both;
    int latencyMs = 0;      // on top of --latency-ms
    int hugeEvents = 5000;  // events on a "huge" page
};

struct PagePlan {
    std::vector<Event> events;
    std::optional<std::string> raw;  // the whole page instead of rendered events
    // The pages of the second, third… request for this number and code; the last repeats.
    std::vector<PagePlan> then;
    // A later page may be a failed answer instead (drop, http500 or stall).
    Fault fault = Fault::None;
};

struct NumberPlan {
    std::optional<std::vector<std::string>> detect;        // candidate codes, one array each
    std::optional<std::string> detectRaw;                  // the whole detection answer
    std::optional<std::map<std::string, PagePlan>> pages;  // by carrier code
    Misbehaviour misbehaviour;
};

struct FeedPlan {
    // A marker whose entry is present but empty (JSON null) is left out of the feed.
    std::map<std::string, std::optional<std::string>> values;  // "notice", "version", "tutorial"
    std::optional<std::string> raw;
    Misbehaviour misbehaviour;
};

struct Scenario {
    std::optional<std::vector<Carrier>> carriers;
    std::optional<std::string> carriersRaw;
    Misbehaviour carriersMisbehaviour;
    std::map<std::string, NumberPlan> numbers;
    bool demoForOtherNumbers = true;
    FeedPlan startupFeed;
    FeedPlan queryFeed;
};

// Throws std::runtime_error naming the file and the problem.
Scenario loadScenario(const std::filesystem::path& file);
Scenario parseScenario(const std::string& jsonText);

std::optional<Fault> faultFromName(const std::string& name);

}  // namespace tarnelo::sim
