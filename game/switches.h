// What passes between the menu and the game, split by who writes it: the menu's inputs, which the
// game only reads, and play's outputs, which the game keeps and the menu side only reads.
#pragma once

#include <cstdint>

namespace game {

// Written by the main loop's menu commands (or whoever stands in for the menu: the simulator's
// and the replayer's drivers); the game reads it once per tick on the main thread.
struct MenuInputs {
    bool musicOn = true;         // the game starts or stops the song each tick
    bool soundEffectsOn = true;  // no effect plays while false
    int effectsVolume = 100;     // 0 to 100; 0 (or mute) plays no effect
    bool englishQuiz = false;    // the quiz's texts and pictures in English (else Swedish)
    // Start Game commands given in this run. The title state takes every one not yet taken
    // (PlayOutputs::startRequestsTaken), so a request waits for the title and is taken once.
    std::uint32_t startRequests = 0;

    void requestStart() { ++startRequests; }
};

// Written by the game alone; the main loop reads it for the best score, the registration and the
// stored play time. Owned for the whole run, across games.
struct PlayOutputs {
    std::uint32_t gamePlayTime = 0;        // ms played in the current game; 0 when a game is created
    std::int32_t runPlayTime = 0;          // ms played in all games of this run
    std::int32_t bestOfRun = 0;            // the best final score of this run's games, shown at game over
    std::uint32_t startRequestsTaken = 0;  // how many of MenuInputs::startRequests the title took
};

// A Start Game request the title has not taken yet.
inline bool startRequested(const MenuInputs& menu, const PlayOutputs& play) {
    return menu.startRequests != play.startRequestsTaken;
}

}  // namespace game
