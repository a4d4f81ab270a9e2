/*
 * Checks how a service timestamp is read as China time (UTC+8) and when a row counts as stale.
 * `utc` builds the expected instants directly in UTC. `rowAt` builds result rows whose time, state
 * and remark cells are the only inputs `isStale` is given here besides the clock and the day
 * limit. The staleness cases compare against a last event at 2026-12-10 00:00 UTC.
 */
#include "engine/stale_rule.h"

#include <gtest/gtest.h>

namespace tarnelo {
namespace {

using namespace std::chrono;

// A UTC instant written as a time point.
WallClock::time_point utc(int y, unsigned m, unsigned d, int h, int min = 0, int s = 0) {
    // `sys_days` counts UTC days, so no zone enters the expected value. The cast gives WallClock's
    // own tick, so `EXPECT_EQ` compares exactly with what `parseServiceTime` returns.
    return time_point_cast<WallClock::duration>(sys_days(year(y) / month(m) / day(d)) + hours(h) +
                                                minutes(min) + seconds(s));
}

// The defaults give an unsigned, moving parcel, so only the time decides unless a case passes
// another state or remark.
ResultRow rowAt(const char* time, const char* state = "运输中", const char* remark = "未签收") {
    ResultRow row;
    row.cells[kColumnTime] = time;
    row.cells[kColumnState] = state;
    row.cells[kColumnRemark] = remark;
    return row;
}

TEST(ParseServiceTimeTest, ReadsChinaTime) {
    // 08:00 China time minus eight hours is 00:00 UTC, and one second earlier falls back into the
    // previous UTC day.
    EXPECT_EQ(parseServiceTime("2026-12-13 08:00:00"), utc(2026, 12, 13, 0));
    EXPECT_EQ(parseServiceTime("2026-12-13 07:59:59"), utc(2026, 12, 12, 23, 59, 59));
    // Seconds may be left out. Here the eight hours carry the instant back across the year.
    EXPECT_EQ(parseServiceTime("2027-01-01 00:30"), utc(2026, 12, 31, 16, 30));
    EXPECT_EQ(parseServiceTime("2024/02/29 12:00:00"), utc(2024, 2, 29, 4));
    // Rejected are: date only, impossible dates, hour 24, a `T` separator, mixed separators,
    // full-width digits and an explicit offset.
    for (const char* unreadable : {"", "2026-12-13", "2026-02-30 10:00:00", "2026-13-01 10:00:00",
                                   "2026-12-13 24:00:00", "2026-12-13T10:00:00", "2026-12/13 10:00",
                                   "２０２６-12-13 10:00", "2026-12-13 10:00:00+08"}) {
        EXPECT_EQ(parseServiceTime(unreadable), std::nullopt) << unreadable;
    }
}

// The last event at 2026-12-10 08:00 China time is 2026-12-10 00:00 UTC.
TEST(IsStaleTest, FlagsParcelsWithoutNewsForMoreThanTheDays) {
    struct Case {
        ResultRow row;
        WallClock::time_point now;
        int days;
        bool stale;
        const char* why;
    };
    const ResultRow moving = rowAt("2026-12-10 08:00:00");
    ResultRow failed = moving;
    failed.networkError = "timeout";
    // With 3 days the line is 2026-12-13 00:00 UTC. Only a clock strictly past it is stale: one
    // second over flags the row, the exact instant does not.
    const Case cases[] = {
        {moving, utc(2026, 12, 13, 0, 0, 1), 3, true, "a second past three days"},
        {moving, utc(2026, 12, 13, 0), 3, false, "exactly three days"},
        // 2026-12-13 07:00 China time is still 12-12 in UTC: a reading that ignored the
        // zone would be 8 hours off either way
        {moving, utc(2026, 12, 12, 23), 3, false, "three days in China time, not yet in UTC"},
        {rowAt("2026-12-10 07:00:00"), utc(2026, 12, 13, 0), 3, true, "an hour over"},
        {rowAt("2026-12-10 09:00:00"), utc(2026, 12, 13, 0), 3, false, "an hour short"},
        {moving, utc(2026, 12, 30, 0), 0, false, "switched off"},
        {moving, utc(2026, 12, 30, 0), 30, false, "within thirty days"},
        {moving, utc(2026, 12, 11, 0, 0, 1), 1, true, "one day"},
        {moving, utc(2026, 12, 1, 0), 1, false, "clock before the event"},
        {rowAt("2026-12-01 08:00:00", "已签收", "已签收"), utc(2026, 12, 30, 0), 3, false,
         "signed"},
        {rowAt("2026-12-01 08:00:00", "派件中"), utc(2026, 12, 30, 0), 3, true, "out for delivery"},
        {failed, utc(2026, 12, 30, 0), 3, false, "network error"},
        {rowAt("", "查询失败", "异常"), utc(2026, 12, 30, 0), 3, false, "no time"},
        {rowAt("2026-12-01"), utc(2026, 12, 30, 0), 3, false, "unreadable time"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isStale(c.row, c.now, c.days), c.stale) << c.why;
    }
}

}  // namespace
}  // namespace tarnelo
