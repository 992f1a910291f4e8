// The main loop's program-wide switches that the game reads, and the play times it keeps.
#pragma once

#include <cstdint>

namespace game {

// Owned by the main loop for the whole run; the game reads and writes it once per tick on the
// main thread.
struct Switches {
    bool musicOn = true;             // set from the menu; the game starts or stops the song each tick
    bool soundEffectsOn = true;      // set from the menu; no effect plays while false
    bool startRequest = false;       // the Start Game command; the title state consumes and clears it
    int effectsVolume = 100;         // 0 to 100; 0 (or mute) plays no effect
    std::uint32_t gamePlayTime = 0;  // ms played in the current game; 0 when a game is created
    std::int32_t runPlayTime = 0;    // ms played in all games of this run
    std::int32_t bestOfRun = 0;      // the best final score of this run's games, shown at game over
    bool englishQuiz = false;        // the quiz's texts and pictures in English (else Swedish)
};

}  // namespace game
