// The rules of time over what the store keeps, the same whichever store keeps it: where a rate
// window falls, and when a one-time code is too old to be taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/core/store.h"

namespace server {

struct RateWindow {
    Millis start = 0;
    Millis end = 0;  // forgotten from then on
};

// The fixed window of `windowMs` that holds `now`: windows start at whole multiples of their
// length, so every instance over one database counts into the same one.
RateWindow rateWindowAt(Millis now, Millis windowMs);

// Counts one attempt under `key`; true while its window holds at most `limit`, this one included.
bool allowAttempt(Store& store, const std::string& key, Millis now, Millis windowMs, std::int64_t limit);

// The code's user, once, and only before the code expires; an expired code is used up all the same.
std::optional<std::int64_t> takeLiveCode(Store& store, const std::string& purpose, const std::string& digest,
                                         Millis now);

}  // namespace server
