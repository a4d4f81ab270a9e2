/*
 * Turns the service's zone-less time text into a clock time and uses it to decide whether an
 * unsigned row has gone quiet too long. parseServiceTime checks the fixed layout, reads each field
 * with digitsAt, lets chrono reject impossible calendar days, then shifts from UTC+8. isStale
 * takes the time from the row's time cell, and returns false for rows with a network error or a
 * signed state before parsing anything.
 */
#include "engine/stale_rule.h"

#include "engine/row_state.h"

namespace tarnelo {
namespace {

constexpr auto kChinaOffset = std::chrono::hours(8);

// Reads `count` digits at `at`; nullopt when any is not a digit.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // Keeps the digit loop inside the text when the field would run past its end.
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        // At most four digits are read, so the value cannot overflow int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<WallClock::time_point> parseServiceTime(std::string_view text) {
    // 0123456789012345678
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 16 && text.size() != 19) {
        return std::nullopt;
    }
    const auto dateSeparator = [&](std::size_t at) { return text[at] == '-' || text[at] == '/'; };
    // text[7] must repeat the separator at text[4], so "YYYY-MM/DD" is refused while "YYYY/MM/DD"
    // passes.
    if (!dateSeparator(4) || text[7] != text[4] || text[10] != ' ' || text[13] != ':' ||
        (text.size() == 19 && text[16] != ':')) {
        return std::nullopt;
    }
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2);
    const auto minute = digitsAt(text, 14, 2);
    // The 16-character form has no seconds field, so the seconds are taken as 0.
    const auto second = text.size() == 19 ? digitsAt(text, 17, 2) : std::optional<int>(0);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Rejects month 0 or 13, the 31st of a 30-day month, and February 29 outside leap years.
    if (!date.ok()) {
        return std::nullopt;
    }
    const auto local = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                       std::chrono::minutes(*minute) + std::chrono::seconds(*second);
    // Subtracting eight hours maps the China wall time onto the UTC-based clock: 08:00 in the text
    // becomes 00:00 of the same day.
    return std::chrono::time_point_cast<WallClock::duration>(local - kChinaOffset);
}

bool isStale(const ResultRow& row, WallClock::time_point now, int days) {
    // The signed test reads both the remark and the state cells, so a row marked signed in either
    // one is never flagged.
    if (days <= 0 || !row.networkError.empty() || row.cells[kColumnRemark] == kRemarkSigned ||
        row.cells[kColumnState] == "已签收") {
        return false;
    }
    const std::optional<WallClock::time_point> last = parseServiceTime(row.cells[kColumnTime]);
    // The test is strictly greater: with days = 3, an event exactly 72 hours old is not stale,
    // while one 72 hours and 1 second old is.
    return last && now - *last > std::chrono::days(days);
}

}  // namespace tarnelo
