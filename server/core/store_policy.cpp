/*
 * Sets the store's counts and codes against a given time: attempts add up within aligned windows,
 * and a code leaves the store before its expiry is checked.
 */
#include "server/core/store_policy.h"

namespace server {

RateWindow rateWindowAt(Millis now, Millis windowMs) {
    // With now 125000 and windowMs 60000 the remainder is 5000, giving 120000 to 180000; windowMs
    // must not be zero.
    const Millis start = now - now % windowMs;
    return {start, start + windowMs};
}

bool allowAttempt(Store& store, const std::string& key, Millis now, Millis windowMs, std::int64_t limit) {
    const RateWindow window = rateWindowAt(now, windowMs);
    return store.countAttempt(key, window.start, window.end) <= limit;
}

std::optional<std::int64_t> takeLiveCode(Store& store, const std::string& purpose, const std::string& digest,
                                         Millis now) {
    const std::optional<KeptCode> code = store.takeCode(purpose, digest);
    if (!code || code->expires <= now) return std::nullopt;
    return code->userId;
}

}  // namespace server
