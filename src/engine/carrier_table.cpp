/*
 * Builds the carrier table from the carrier list page and answers name lookups by code.
 * loadCarrierTable fetches the page, makes its body valid UTF-8, and hands it to
 * parseCarrierTable, which adds one entry per pattern match.
 */
#include "engine/carrier_table.h"

#include <algorithm>

#include "engine/patterns.h"
#include "net/text.h"

namespace tarnelo {

std::string CarrierTable::carrierNameForCode(std::string_view code) const {
    // Searching from the back makes the last of duplicate codes win: entries (x, A) and (x, B)
    // give B for x.
    const auto last = std::find_if(entries_.rbegin(), entries_.rend(),
                                   [&](const CarrierEntry& entry) { return entry.code == code; });
    return last == entries_.rend() ? std::string() : last->name;
}

CarrierTable parseCarrierTable(std::string_view page, RegexObject& regex) {
    std::vector<CarrierEntry> entries;
    // A page with no match gives an empty table, and loadCarrierTable reports that as nullopt, the
    // same as a failed request.
    if (page.empty() || !regex.search(kCarrierListPattern, page)) {
        return CarrierTable();
    }
    const int count = regex.matchCount();
    entries.reserve(static_cast<std::size_t>(count));
    for (int match = 1; match <= count; ++match) {
        // Matches are taken from 1 to count; group 1 of each is the code and group 2 the name.
        entries.push_back({regex.subMatchText(match, 1), regex.subMatchText(match, 2)});
    }
    return CarrierTable(std::move(entries));
}

std::optional<CarrierTable> loadCarrierTable(const ServiceConfig& config,
                                             const HttpTransport& transport) {
    const HttpResponse response = transport(carrierListRequest(config));
    if (!response.ok()) {
        return std::nullopt;
    }
    RegexObject regex;
    CarrierTable table = parseCarrierTable(toValidUtf8(response.body), regex);
    if (table.empty()) {
        return std::nullopt;
    }
    return table;
}

}  // namespace tarnelo
