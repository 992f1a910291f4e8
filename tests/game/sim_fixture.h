// A simulator over crafted (or no) resources, with helpers to reach and arrange game situations.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/game_controller.h"
#include "platform/fake/memory_resources.h"
#include "scene/counter.h"
#include "scene/number_display.h"
#include "sim/simulator.h"

namespace gametest {

using platform::Key;

class SimTest : public ::testing::Test {
protected:
    platform::fake::MemoryResources resources;
    std::unique_ptr<sim::Simulator> sim;

    void start(std::uint32_t seed = 1000) { sim = std::make_unique<sim::Simulator>(resources, seed); }
    game::Game& game() { return sim->game(); }
    game::PlayState& play() { return sim->game().play(); }

    // One tick, failing the test on a broken invariant.
    void step() {
        sim->step();
        auto broken = sim->violation();
        ASSERT_FALSE(broken) << *broken;
    }
    void steps(int n) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) step();
    }
    void tapThenStep(Key key) {
        sim->keys().tap(key);
        step();
    }
    // Steps until the predicate holds after a tick; false when it did not within `limit` ticks.
    bool stepUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            step();
            if (HasFatalFailure()) return false;
            if (done()) return true;
        }
        return false;
    }

    // The first tick in which Fiddler turns up, and his floor.
    struct Appearance {
        std::uint32_t tick = 0;
        int floor = -1;
    };
    // Steps until Fiddler turns up (his countdown starts at 99); false when he does not in 3000 ticks.
    bool stepUntilFiddlerAppears(Appearance& seen) {
        int previous = 0;
        return stepUntil(
            [&] {
                const bool appeared = previous == 0 && play().fiddlerCountdown == 99;
                previous = play().fiddlerCountdown;
                if (appeared) seen = {sim->ticksRun() - 1, play().fiddlerFloor};
                return appeared;
            },
            3000);
    }

    // From a new simulator to the first tick of the playing state.
    void startPlaying(std::uint32_t seed = 1000) {
        start(seed);
        step();                   // enters the title
        tapThenStep(Key::Space);  // the title sees the press and sets up level 1
        step();                   // enters play
        ASSERT_EQ(game().state(), game::GameState::Playing);
    }

    // Empties the house for a test that places lights itself: no tenants act and no room is lit.
    void emptyHouse() {
        play().tenantCount = 0;
        for (auto& floor : play().rooms)
            for (auto& room : floor) room = game::Room{};
        game().litEmptyRoomCounter().set(0);
    }
    void lightEmptyRoom(int floor, int side, int pointsTimer = 0) {
        auto& room = play().room(floor, side);
        if (!(room.lit && !room.occupied)) game().litEmptyRoomCounter().add(1);
        room.lit = true;
        room.occupied = false;
        room.pointsTimer = pointsTimer;
    }
    void placeHero(int floor, int place) {
        play().heroFloor = floor;
        play().heroPlace = place;
    }
};

}  // namespace gametest
