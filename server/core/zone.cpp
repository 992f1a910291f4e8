/*
 * Converts between calendar dates and UTC instants for a small table of zones. Dates become day
 * counts from 1970 and back by integer arithmetic, and a zone's offset at an instant is its
 * standard offset plus an hour in summer time. dayStart goes from a local date to an instant by
 * subtracting that offset, localDate the other way by adding it. The tables are constant, so calls
 * share no changing state.
 */
#include "server/core/zone.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace server {

namespace {

struct Zone {
    const char* name;
    int standardMinutes;  // east of UTC
    bool euSummerTime;
};

constexpr Zone zones[] = {
    {"Europe/Stockholm", 60, true},
    {"Europe/Oslo", 60, true},
    {"Europe/Copenhagen", 60, true},
    {"Europe/Berlin", 60, true},
    {"Europe/Helsinki", 120, true},
    {"Europe/London", 0, true},
    {"UTC", 0, false},
};

const Zone* findZone(std::string_view name) {
    for (const Zone& z : zones)
        if (name == z.name) return &z;
    return nullptr;
}

constexpr std::int64_t dayMillis = 24 * 60 * 60 * 1000;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t daysFromCivil(int y, int m, int d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the end of the counted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Days since 1 March. For 1970-01-01 this is 306 in counted year 1969, and the final sum is
    // 584388 + 135080 - 719468 = 0.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, again with years that begin in March; the last steps turn them
// back into January years.
Date civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The month must be 1 to 12, since it indexes the table.
int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The last Sunday of the month at 01:00 UTC: where summer time begins (March) and ends (October).
Millis lastSundayOneUtc(int year, int month) {
    const std::int64_t last = daysFromCivil(year, month, daysInMonth(year, month));
    // Adding 11 keeps the value positive for days before 1970 too; day 0 gives 11 % 7 = 4, a
    // Thursday.
    const std::int64_t weekday = ((last % 7) + 11) % 7;  // 0 for Sunday; 1970-01-01 was a Thursday
    return (last - weekday) * dayMillis + 60 * 60 * 1000;
}

bool summerTime(const Zone& z, Millis at) {
    if (!z.euSummerTime) return false;
    // The division rounds down, so -1 ms falls on day -1 and not day 0. The UTC year is enough, as
    // both switches lie far from New Year.
    const int year = civilFromDays(at >= 0 ? at / dayMillis : (at - dayMillis + 1) / dayMillis).year;
    return at >= lastSundayOneUtc(year, 3) && at < lastSundayOneUtc(year, 10);
}

Millis offsetAt(const Zone& z, Millis at) {
    return (z.standardMinutes + (summerTime(z, at) ? 60 : 0)) * std::int64_t{60000};
}

}  // namespace

std::optional<Date> parseDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    auto part = [&](std::size_t from, std::size_t n) -> std::optional<int> {
        int v = 0;
        // Parsing must use up the whole field, so a space or letter inside it is refused.
        auto [end, ec] = std::from_chars(t.data() + from, t.data() + from + n, v);
        if (ec != std::errc() || end != t.data() + from + n) return std::nullopt;
        return v;
    };
    auto y = part(0, 4), m = part(5, 2), d = part(8, 2);
    // The month's range is tested before daysInMonth uses it as an index.
    if (!y || !m || !d || *y < 1970 || *m < 1 || *m > 12 || *d < 1 || *d > daysInMonth(*y, *m))
        return std::nullopt;
    return Date{*y, *m, *d};
}

std::string dateText(const Date& date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buf;
}

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<std::string>& knownZones() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Zone& z : zones) out.emplace_back(z.name);
        return out;
    }();
    return names;
}

bool knownZone(std::string_view zone) { return findZone(zone) != nullptr; }

std::optional<Millis> dayStart(std::string_view zone, const Date& date) {
    const Zone* z = findZone(zone);
    if (!z) return std::nullopt;
    const Millis localMidnight = daysFromCivil(date.year, date.month, date.day) * dayMillis;
    // Midnight never falls in a switch hour (01:00 UTC is 02:00 or 03:00 here), so the offset an
    // hour before standard midnight is the offset at midnight itself.
    const Millis standard = localMidnight - z->standardMinutes * std::int64_t{60000};
    // Stockholm's 2026-07-01 has an offset of 120 minutes, so it begins at 22:00 UTC on 30 June.
    return localMidnight - offsetAt(*z, standard - 60 * 60 * 1000);
}

Date localDate(std::string_view zone, Millis at) {
    const Zone* z = findZone(zone);
    const Millis local = at + (z ? offsetAt(*z, at) : 0);
    return civilFromDays(local >= 0 ? local / dayMillis : (local - dayMillis + 1) / dayMillis);
}

}  // namespace server
