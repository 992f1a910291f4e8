// Calendar dates in a named time zone and the instants their days begin, for competitions whose
// periods are whole days where the players live. The zones are a small table of our own with the
// European Union's summer-time rule, since the time-zone database of the standard library we build
// with cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/store.h"

namespace server {

struct Date {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

inline constexpr const char* defaultZone = "Europe/Stockholm";

// "2026-08-23" as a date that exists; nullopt for anything else.
std::optional<Date> parseDate(std::string_view text);
std::string dateText(const Date& date);

// The zones known, by their database names.
const std::vector<std::string>& knownZones();
bool knownZone(std::string_view zone);

// The instant the day `date` begins at in `zone` (its local midnight); nullopt for an unknown zone.
std::optional<Millis> dayStart(std::string_view zone, const Date& date);
// The local date in `zone` at instant `at` (an unknown zone reads as UTC).
Date localDate(std::string_view zone, Millis at);

}  // namespace server
