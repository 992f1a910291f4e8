// One game's inputs as a stream of events, and the compact file form it is stored and sent in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/game_assets.h"
#include "platform/compression.h"
#include "platform/key_latch.h"

namespace replay {

// One event byte. Timer readings carry their value in Recording::times, in the same order.
namespace op {
constexpr std::uint8_t time = 0x01;
constexpr std::uint8_t key = 0x10;         // | key index << 1 | result
constexpr std::uint8_t foreground = 0x20;  // | result
constexpr std::uint8_t tick = 0x30;        // | Start Game request seen by the tick
constexpr std::uint8_t tickEnd = 0x40;
constexpr std::uint8_t rebase = 0x50;
constexpr std::uint8_t gameOver = 0x60;
constexpr std::uint8_t freeze = 0x70;  // | ticks, at most maxFreeze
constexpr int maxFreeze = 15;

constexpr std::uint8_t keyOp(platform::Key k, bool down) {
    return static_cast<std::uint8_t>(key | (static_cast<unsigned>(k) << 1) | (down ? 1u : 0u));
}
bool valid(std::uint8_t byte);
}  // namespace op

// Everything the game read from its timer and keyboard between the creation of one game object
// and its game over (or the start of the next game).
struct Recording {
    // The game was created inside a tick (a new game) rather than when the controller started:
    // the rest of that tick, after the creation, follows in the stream.
    bool createdInTick = false;
    bool startRequestAtCreation = false;  // the Start Game request of that tick
    bool finished = false;                // the stream reaches game over
    game::RunCarry carry;                 // what the game found of the games before it
    std::vector<std::uint8_t> ops;
    std::vector<std::uint32_t> times;  // one per op::time
    // The machine identity the game had when it recorded (its GUID text, printable ASCII without
    // blanks, at most maxMachineIdBytes); empty in recordings made before the file kept one.
    std::string machineId;

    bool operator==(const Recording&) const = default;

    // The seed the game drew its random numbers from: the first timer reading.
    std::optional<std::uint32_t> seed() const;
    std::size_t tickCount() const;
};

// Limits a reader applies before it allocates: far above an hour's play (about 1.3 million
// events), far below what could hurt a server.
inline constexpr std::size_t maxFileBytes = 4u << 20;
inline constexpr std::size_t maxEvents = 16u << 20;
inline constexpr std::size_t maxMachineIdBytes = 64;

// The file: "KESR", version 2, flags, the size of the payload, then the payload compressed.
// A recording with a machine identity sets the flag that says so, and its payload starts with the
// identity (its length as a varint, then its bytes); one without is written as files were before
// the identity was kept, so older files read unchanged (with no identity). Empty when the
// compressor fails or the identity is not one (see Recording::machineId).
std::vector<std::uint8_t> encode(const Recording& recording, platform::Compressor& compressor);

// Nullopt, with the reason in `error`, for anything that is not a whole, consistent recording
// within the limits above, written in its one form: numbers in their shortest varints, nothing
// after the last reading or after the compressed stream. So encode(decode(file)) holds the same
// payload as the file. Never reads outside `bytes`.
std::optional<Recording> decode(std::span<const std::uint8_t> bytes, platform::Compressor& compressor,
                                std::string& error);

}  // namespace replay
