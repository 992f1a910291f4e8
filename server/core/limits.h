// How attempts are keyed and held back: by the client's network rather than its address alone,
// and with a wait that doubles with each failure of one account from one network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/store.h"

namespace server {

// The part of a client's address that one party holds: an IPv4 address whole (an IPv4-mapped
// IPv6 address as its IPv4 address), an IPv6 address as its /64, since one end user commonly
// holds a whole /64. Anything else as it came.
std::string networkOf(std::string_view address);

// How long a key with `failures` failed attempts waits after the last one before the next is
// taken: none for the first few (a typing slip), then doubling up to an hour.
Millis failureWait(std::int64_t failures);

}  // namespace server
