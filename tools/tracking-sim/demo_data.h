#pragma once
// The built-in demo data set. Every answer is derived from a hash of the waybill number,
// so the same number always gets the same carrier and the same events.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shipment.h"

namespace tarnelo::sim {

// The carrier list of the demo service, in page order.
const std::vector<Carrier>& demoCarriers();
// The demo name of a carrier code; empty when the code is not in the list.
std::string demoCarrierName(std::string_view code);

// The carrier the demo service detects for a number; none for about one number in 15
// (the service knows nothing about it). Prefixes decide where real couriers use them
// (SF, YT, JT, JD, DPK, EMS-style, the leading digits of the big express companies).
std::optional<Carrier> demoCarrierFor(std::string_view number);

// The shipment's events, oldest first: 3 to 12 of them, dated in 2026. The text of the
// last one is drawn from a fixed set that covers every delivery state the program knows.
std::vector<Event> demoEvents(std::string_view number, std::string_view carrierName);

// A long history of count events (at least 1) ending in the same last event.
std::vector<Event> demoHugeEvents(std::string_view number, std::string_view carrierName, int count);

// The fixed set of last-event texts, with their placeholders filled for this number;
// index i is what demoEvents() ends with when the number draws i.
int demoFinalTextCount();
int demoFinalTextIndex(std::string_view number);

}  // namespace tarnelo::sim
