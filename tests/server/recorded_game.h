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

// Monkey play from `seed` until game over.
inline PlayedGame playGame(std::uint32_t seed) {
    sim::Simulator s(resources::embedded(), seed);
    s.setMonkey(0.3, seed);
    for (int t = 0; t < 200000 && !s.controller().gameOver(); ++t) s.step();
    return {s.recording(), s.game().scoreValue(), static_cast<std::int32_t>(s.switches().gamePlayTime)};
}

inline std::vector<std::uint8_t> recordingFile(const replay::Recording& r) {
    platform::zlib::ZlibCompressor zlib;
    return replay::encode(r, zlib);
}

}  // namespace servertest
