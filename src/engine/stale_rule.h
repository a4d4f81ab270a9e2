#pragma once
// 疑似滞留: a parcel on its way whose last event is older than a number of days. The
// service writes its times in China time (UTC+8) without a zone.

#include <chrono>
#include <optional>
#include <string_view>

#include "engine/queried_row.h"
#include "engine/result_row.h"

namespace tarnelo {

inline constexpr int kStaleDaysDefault = 3;
inline constexpr int kStaleDaysMax = 30;  // 0 switches the flag off

// "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD HH:MM", "/" for "-" allowed), read as China
// time; nullopt when it is no such time of a real calendar day.
std::optional<WallClock::time_point> parseServiceTime(std::string_view text);

// Whether `row` is 疑似滞留 at `now`: the service answered (no network error), the row
// is not 已签收, and its last-scan time is more than `days` whole days before `now`. A
// row whose time cannot be read is never flagged; `days` <= 0 flags nothing.
bool isStale(const ResultRow& row, WallClock::time_point now, int days);

}  // namespace tarnelo
