// A simulated game played to game over, and its recording in the file form the game sends.
#pragma once

#include <string>

#include "game/game.h"
#include "game/game_controller.h"
#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/simulator.h"

namespace servertest {

struct PlayedGame {
    replay::Recording recording;
    std::int32_t score = 0;
    std::int32_t playTime = 0;  // ms, the game's own count, as the form carries it
};

// The machine identity of gameForm's fingerprint.
inline constexpr const char* formMachineId = "67452301-AB89-EFCD-0123-456789ABCDEF";

// Monkey play from `seed` until game over, recorded on the machine `machineId` names.
inline PlayedGame playGame(std::uint32_t seed, const std::string& machineId = formMachineId) {
    sim::Simulator s(resources::embedded(), seed);
    s.setMonkey(0.3, seed);
    for (int t = 0; t < 200000 && !s.controller().gameOver(); ++t) s.step();
    PlayedGame p{s.recording(), s.game().scoreValue(), static_cast<std::int32_t>(s.play().gamePlayTime)};
    p.recording.machineId = machineId;
    return p;
}

inline std::vector<std::uint8_t> recordingFile(const replay::Recording& r) {
    platform::zlib::ZlibCompressor zlib;
    return replay::encode(r, zlib);
}

}  // namespace servertest
