#pragma once
// Carrier codes and names from the service's carrier list, in page order. Codes and
// names are kept clean (no line break appended); a duplicate pair is kept twice.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/service_config.h"
#include "engine/tracking_protocol.h"
#include "net/regex_object.h"

namespace tarnelo {

struct CarrierEntry {
    std::string code;
    std::string name;

    bool operator==(const CarrierEntry&) const = default;
};

class CarrierTable {
public:
    CarrierTable() = default;
    explicit CarrierTable(std::vector<CarrierEntry> entries) : entries_(std::move(entries)) {}

    // The name at the position of the last code equal to `code` (exact, case-sensitive
    // comparison); "" when no code is equal.
    std::string carrierNameForCode(std::string_view code) const;

    const std::vector<CarrierEntry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<CarrierEntry> entries_;
};

// Every carrier-list match of the page, in order. An empty page gives an empty table.
CarrierTable parseCarrierTable(std::string_view page, RegexObject& regex);

// Fetches the carrier list (GET mobile host "/all/") and parses it with a regex object of
// its own, so it can run on any thread. nullopt when the request failed or the page named
// no carrier.
std::optional<CarrierTable> loadCarrierTable(const ServiceConfig& config,
                                             const HttpTransport& transport);

}  // namespace tarnelo
