// A simulated game played to game over, and its recording in the file form the game sends.
#pragma once

#include <cstdlib>
#include <string>

#include "game/game.h"
#include "game/game_controller.h"
#include "game/house.h"
#include "game/play_state.h"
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

inline PlayedGame played(sim::Simulator& s, const std::string& machineId) {
    PlayedGame p{s.recording(), s.game().scoreValue(), static_cast<std::int32_t>(s.play().gamePlayTime)};
    p.recording.machineId = machineId;
    return p;
}

// Monkey play from `seed` until game over, recorded on the machine `machineId` names. Its timer
// wakes 0 to 2 ms late, as a real one does, so the server takes it for play.
inline PlayedGame playGame(std::uint32_t seed, const std::string& machineId = formMachineId) {
    sim::Simulator s(resources::embedded(), seed);
    s.timer().setLateness(2, seed);
    s.setMonkey(0.3, seed);
    for (int t = 0; t < 200000 && !s.controller().gameOver(); ++t) s.step();
    return played(s, machineId);
}

// A bot until game over: every 80 ms one key toward the boy, else toward the nearest lit empty
// room, under the simulator's exact 40 ms clock. It scores well and replays true.
inline PlayedGame playBot(std::uint32_t seed, const std::string& machineId = formMachineId) {
    sim::Simulator s(resources::embedded(), seed);
    for (int t = 0; t < 200000 && !s.controller().gameOver(); ++t) {
        if (t % 2 == 0) {
            const game::PlayState& p = s.game().play();
            int floor = -1, side = 0;
            if (p.fiddlerCountdown > 0) {
                floor = p.fiddlerFloor;
                side = 1;
            } else {
                for (int f = 0; f < game::floorCount; ++f)
                    for (int d = 0; d < game::sideCount; ++d)
                        if (p.rooms[f][d].lit && !p.rooms[f][d].occupied &&
                            (floor < 0 || std::abs(f - p.heroFloor) < std::abs(floor - p.heroFloor))) {
                            floor = f;
                            side = d;
                        }
            }
            using platform::Key;
            Key key = Key::Space;  // the title and the quiz take it too
            const bool playing = s.game().state() == game::GameState::Playing;
            if (playing && floor >= 0 && floor != p.heroFloor)
                key = p.heroPlace != 0 ? Key::Left : floor < p.heroFloor ? Key::Up : Key::Down;
            else if (playing && floor >= 0 && p.heroPlace != side + 1)
                key = p.heroPlace < side + 1 ? Key::Right : Key::Left;
            s.setKeyScript({{{s.ticksRun(), {key}}}});
        }
        s.step();
    }
    return played(s, machineId);
}

inline std::vector<std::uint8_t> recordingFile(const replay::Recording& r) {
    platform::zlib::ZlibCompressor zlib;
    return replay::encode(r, zlib);
}

}  // namespace servertest
