// The state of the house during play: rooms, hero, Fiddler, energy and the quiz.
#pragma once

#include <array>
#include <cstdint>

#include "game/house.h"

namespace game {

struct Room {
    bool occupied = false;         // a tenant owns it (or it is marked during level set-up)
    bool lit = false;              // the light is on
    std::int32_t pointsTimer = 0;  // 200 when its owner leaves, then down by 1 per playing tick
};

// Plain values the rules read and write. Reset by every level set-up except where noted. The
// simulator traces them and tests arrange them.
struct PlayState {
    std::array<std::array<Room, sideCount>, floorCount> rooms{};

    // Hero.
    std::int32_t heroFloor = 6;
    std::int32_t heroPlace = 0;
    std::int32_t poseCountdown = 0;   // house drawings left of the switching pose
    std::int32_t blinkCountdown = 0;  // drawn frames left of blinking after a set-up

    // Fiddler.
    std::int32_t fiddlerCountdown = 0;  // ticks left until the accident; 0 when not playing
    std::int32_t fiddlerFloor = 0;      // the floor drawn at the last attempt to turn up
    bool accident = false;              // an accident happened and is being shown

    // Energy.
    float energy = 0.0f;           // smoothed count of lit empty rooms
    std::int32_t energyLimit = 9;  // the level's limit
    int tenantCount = 3;           // tenants of the level

    // Quiz (not reset by the level set-up).
    std::int32_t quizCursor = 0;    // answer position on screen, 0 to 2
    std::int32_t quizQuestion = 0;  // 0 to 19
    std::int32_t quizRotation = 0;  // 0 to 19: which stored answer shows at which position
    bool quizAnsweredRight = false;

    Room& room(int floor, int side) { return at(at(rooms, floor), side); }
    const Room& room(int floor, int side) const { return at(at(rooms, floor), side); }

    int countLitEmpty() const {
        int n = 0;
        for (const auto& f : rooms)
            for (const auto& r : f) n += (r.lit && !r.occupied) ? 1 : 0;
        return n;
    }
};

}  // namespace game
