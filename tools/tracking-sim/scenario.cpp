/*
 * Turns a scenario JSON document into a Scenario, checking each value as it is read. Errors are
 * thrown as std::runtime_error with a dotted location such as "numbers.7.pages.ab.then[1].fault".
 * parseScenario walks the top-level keys: numbers go to readNumber, which uses readPage and
 * readMisbehaviour, and feeds go to readFeed. Absent keys leave the struct defaults. The ordered
 * JSON type keeps keys in file order, which readNumber relies on when page keys become detection
 * candidates. loadScenario reads a file and prefixes any error with its path.
 */
#include "scenario.h"
#include "command_line.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace tarnelo::sim {
namespace {

using Json = nlohmann::ordered_json;

// Marked noreturn so an error branch can end with it and needs no return after it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

std::string stringAt(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where, "expected a string");
    }
    return value.get<std::string>();
}

// The range check runs before get<int>, so a negative value or one above 100000000 is rejected
// rather than narrowed. A non-integer such as 1.5 fails is_number_integer.
int intAt(const Json& value, const std::string& where) {
    if (!value.is_number_integer() || value.get<long long>() < 0 ||
        value.get<long long>() > 100'000'000) {
        fail(where, "expected a whole number from 0 to 100000000");
    }
    return value.get<int>();
}

// Every key is optional and other keys are ignored. Only the keys present override the defaults:
// no fault, both scopes, no extra latency and 5000 huge events.
Misbehaviour readMisbehaviour(const Json& object, const std::string& where) {
    Misbehaviour m;
    if (object.contains("fault")) {
        const auto name = stringAt(object["fault"], where + ".fault");
        // faultFromName also accepts "none", which sets the fault back to None, although the error
        // message does not list it.
        const auto fault = faultFromName(name);
        if (!fault) {
            fail(where + ".fault",
                 "unknown fault \"" + name + "\" (drop, http500, invalid-utf8, huge, stall)");
        }
        m.fault = *fault;
    }
    if (object.contains("faultOn")) {
        const auto scope = stringAt(object["faultOn"], where + ".faultOn");
        if (scope == "both") {
            m.scope = FaultScope::Both;
        } else if (scope == "detect") {
            m.scope = FaultScope::Detect;
        } else if (scope == "detail") {
            m.scope = FaultScope::Detail;
        } else {
            fail(where + ".faultOn", "expected \"both\", \"detect\" or \"detail\"");
        }
    }
    if (object.contains("latencyMs")) {
        m.latencyMs = intAt(object["latencyMs"], where + ".latencyMs");
    }
    if (object.contains("hugeEvents")) {
        // Clamped to at least one event, so 0 becomes 1. The upper limit comes from intAt.
        m.hugeEvents = std::max(1, intAt(object["hugeEvents"], where + ".hugeEvents"));
    }
    return m;
}

// Each event must be exactly three strings. The date and time are kept as given, with no check of
// their format.
std::vector<Event> readEvents(const Json& array, const std::string& where) {
    if (!array.is_array()) {
        fail(where, "expected an array of [date, time, text]");
    }
    std::vector<Event> events;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const auto at = where + "[" + std::to_string(i) + "]";
        const auto& e = array[i];
        if (!e.is_array() || e.size() != 3) {
            fail(at, "expected [date, time, text]");
        }
        events.push_back({stringAt(e[0], at), stringAt(e[1], at), stringAt(e[2], at)});
    }
    return events;
}

// A page may carry raw, events, both or neither; an empty object gives a page with no events.
// readPage recurses once for each later page, and the nested check keeps the chain one level deep.
PagePlan readPage(const Json& object, const std::string& where) {
    if (!object.is_object()) {
        fail(where, "expected {\"events\": [...]} or {\"raw\": \"...\"}");
    }
    PagePlan page;
    if (object.contains("raw")) {
        page.raw = stringAt(object["raw"], where + ".raw");
    }
    if (object.contains("events")) {
        page.events = readEvents(object["events"], where + ".events");
    }
    if (object.contains("then")) {
        const auto& later = object["then"];
        if (!later.is_array()) {
            fail(where + ".then", "expected an array of pages");
        }
        for (std::size_t i = 0; i < later.size(); ++i) {
            const auto at = where + ".then[" + std::to_string(i) + "]";
            // Checked before recursing, so a nested "then" is reported at this index instead of
            // being read.
            if (later[i].is_object() && later[i].contains("then")) {
                fail(at, "a later page has no \"then\" of its own");
            }
            PagePlan next = readPage(later[i], at);
            // The fault is read here rather than in readPage, so a first page never gets one.
            // "none", "invalid-utf8" and "huge" are refused for later pages.
            if (later[i].contains("fault")) {
                const auto name = stringAt(later[i]["fault"], at + ".fault");
                const auto fault = faultFromName(name);
                if (!fault ||
                    (*fault != Fault::Drop && *fault != Fault::Http500 && *fault != Fault::Stall)) {
                    fail(at + ".fault", "a later page fails with drop, http500 or stall only");
                }
                next.fault = *fault;
            }
            page.then.push_back(std::move(next));
        }
    }
    return page;
}

// An empty "detect" array still fills the optional, which differs from leaving the key out. The
// first answers with no candidates; the second lets the service use other sources.
NumberPlan readNumber(const Json& object, const std::string& where) {
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    NumberPlan plan;
    if (object.contains("detect")) {
        const auto& codes = object["detect"];
        if (!codes.is_array()) {
            fail(where + ".detect", "expected an array of carrier codes");
        }
        plan.detect.emplace();
        for (std::size_t i = 0; i < codes.size(); ++i) {
            plan.detect->push_back(
                stringAt(codes[i], where + ".detect[" + std::to_string(i) + "]"));
        }
    }
    if (object.contains("detectRaw")) {
        plan.detectRaw = stringAt(object["detectRaw"], where + ".detectRaw");
    }
    if (object.contains("pages")) {
        const auto& pages = object["pages"];
        if (!pages.is_object()) {
            fail(where + ".pages", "expected an object keyed by carrier code");
        }
        plan.pages.emplace();
        for (const auto& [code, page] : pages.items()) {
            (*plan.pages)[code] = readPage(page, where + ".pages." + code);
        }
        if (!plan.detect && !plan.detectRaw) {
            // The page keys, in file order, are the candidates.
            plan.detect.emplace();
            // Example: pages {"b":…, "a":…} with no detect gives the candidates ["b","a"] in file
            // order, not in the sorted order of the std::map that holds the pages.
            for (const auto& [code, page] : pages.items()) {
                plan.detect->push_back(code);
            }
        }
    }
    // The misbehaviour keys sit beside "detect" and "pages" in the same number object.
    plan.misbehaviour = readMisbehaviour(object, where);
    return plan;
}

// Whole-document faults only: a huge answer exists for tracking pages alone.
Misbehaviour readDocumentMisbehaviour(const Json& object, const std::string& where) {
    const auto m = readMisbehaviour(object, where);
    if (m.fault == Fault::Huge) {
        fail(where + ".fault", "\"huge\" applies to tracking pages only");
    }
    return m;
}

// Only the three known markers are read. A null value is stored as an empty optional so that
// marker is dropped, while an absent key leaves the service default in place.
FeedPlan readFeed(const Json& object, const std::string& where) {
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    FeedPlan feed;
    for (const char* key : {"notice", "version", "tutorial"}) {
        if (object.contains(key)) {
            const auto& value = object[key];
            feed.values[key] =
                value.is_null() ? std::nullopt : std::optional(stringAt(value, where + "." + key));
        }
    }
    if (object.contains("raw")) {
        feed.raw = stringAt(object["raw"], where + ".raw");
    }
    feed.misbehaviour = readDocumentMisbehaviour(object, where);
    return feed;
}

}  // namespace

// Maps the names used in scenario files to Fault values. Any other name, including one with
// different capitalisation, gives nullopt for the caller to report.
std::optional<Fault> faultFromName(const std::string& name) {
    if (name == "none") {
        return Fault::None;
    }
    if (name == "drop") {
        return Fault::Drop;
    }
    if (name == "http500") {
        return Fault::Http500;
    }
    if (name == "invalid-utf8") {
        return Fault::InvalidUtf8;
    }
    if (name == "huge") {
        return Fault::Huge;
    }
    if (name == "stall") {
        return Fault::Stall;
    }
    return std::nullopt;
}

// Syntax errors are rethrown as runtime_error, so callers catch a single exception type. The top
// level must be an object.
Scenario parseScenario(const std::string& jsonText) {
    Json root;
    try {
        root = Json::parse(jsonText);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(std::string("not valid JSON: ") + e.what());
    }
    if (!root.is_object()) {
        fail("scenario", "expected a JSON object at the top");
    }
    Scenario scenario;
    if (root.contains("carriers")) {
        const auto& list = root["carriers"];
        if (!list.is_array()) {
            fail("carriers", "expected an array of {\"code\", \"name\"}");
        }
        scenario.carriers.emplace();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto at = "carriers[" + std::to_string(i) + "]";
            if (!list[i].is_object() || !list[i].contains("code") || !list[i].contains("name")) {
                fail(at, "expected {\"code\": ..., \"name\": ...}");
            }
            scenario.carriers->push_back(
                {stringAt(list[i]["code"], at + ".code"), stringAt(list[i]["name"], at + ".name")});
        }
    }
    if (root.contains("carriersRaw")) {
        scenario.carriersRaw = stringAt(root["carriersRaw"], "carriersRaw");
    }
    if (root.contains("carriersFault")) {
        // carriersFault holds only the fault name, so it is wrapped as {"fault": ...} to reuse the
        // same checks, with errors reported under "carriers.fault". Latency and scope cannot be
        // set for the carrier list this way.
        Json holder = {{"fault", root["carriersFault"]}};
        scenario.carriersMisbehaviour = readDocumentMisbehaviour(holder, "carriers");
    }
    if (root.contains("demo")) {
        if (!root["demo"].is_boolean()) {
            fail("demo", "expected true or false");
        }
        // Without this key, numbers that are not in the scenario still get demo answers.
        scenario.demoForOtherNumbers = root["demo"].get<bool>();
    }
    if (root.contains("numbers")) {
        const auto& numbers = root["numbers"];
        if (!numbers.is_object()) {
            fail("numbers", "expected an object keyed by waybill number");
        }
        for (const auto& [number, plan] : numbers.items()) {
            // Each key is a waybill number, stored for lookup by exact match.
            scenario.numbers[number] = readNumber(plan, "numbers." + number);
        }
    }
    if (root.contains("feeds")) {
        const auto& feeds = root["feeds"];
        if (!feeds.is_object()) {
            fail("feeds", "expected {\"startup\": {...}, \"query\": {...}}");
        }
        if (feeds.contains("startup")) {
            // A feed that is left out keeps a default FeedPlan, so the service answers with its
            // built-in values.
            scenario.startupFeed = readFeed(feeds["startup"], "feeds.startup");
        }
        if (feeds.contains("query")) {
            scenario.queryFeed = readFeed(feeds["query"], "feeds.query");
        }
    }
    return scenario;
}

Scenario loadScenario(const std::filesystem::path& file) {
    // Binary mode hands the bytes to the parser unchanged, with no newline conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error(utf8FromPath(file) + ": cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return parseScenario(text.str());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(utf8FromPath(file) + ": " + e.what());
    }
}

}  // namespace tarnelo::sim
