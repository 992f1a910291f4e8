// The game's id at the publisher: in the score form, the browser addresses and the server's pages.
#pragma once

#include <cstdint>

namespace protocol {

inline constexpr std::int32_t gameId = 23;

}  // namespace protocol
