// The geometry of the house: floors, rooms and the places of its figures, in play-area pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// The rules count floors, sides, places, room kinds and tenants in int: they step, subtract and
// compare them, and random numbers come as int. A table is indexed by one only once the rules
// hold it in range, so the one conversion to an index lives here.
template <typename Table>
constexpr auto& at(Table& table, int i) {
    return table[static_cast<std::size_t>(i)];
}

inline constexpr int floorCount = 7;  // 0 is the top floor, 6 the bottom one
inline constexpr int sideCount = 2;   // 0 the left room of a floor, 1 the right room
inline constexpr int placeCount = 3;  // 0 the stairwell, 1 the left room, 2 the right room

// The y of a figure standing on each floor.
inline constexpr std::array<int, floorCount> floorY = {39, 98, 159, 220, 281, 341, 400};

// One room kind: side and floor parity decide where its lit picture and its tenants are.
struct RoomKind {
    int litX, litWidth;       // the lit-picture rectangle; its rows are the floor's band
    int walkLeft, walkRight;  // tenant walking limits (x)
    int entryX;               // where a tenant appears
};

// Kinds 1 to 4: even left, even right, odd left, odd right. Index 0 is unused.
inline constexpr std::array<RoomKind, 5> roomKinds = {{
    {0, 0, 0, 0, 0},
    {71, 76, 100, 130, 108},
    {151, 180, 170, 310, 300},
    {71, 138, 100, 190, 128},
    {211, 117, 230, 310, 250},
}};

inline constexpr int floorBandHeight = 57;  // rows 60 * f to 60 * f + 56

inline constexpr int roomSide(int kind) { return (kind == 2 || kind == 4) ? 1 : 0; }

// The right room of the bottom floor starts further right, past the stairs' landing.
inline constexpr int walkLeftLimit(int kind, int floor) {
    return (kind == 2 && floor == 6) ? 180 : at(roomKinds, kind).walkLeft;
}

// The hero's x in each place.
inline constexpr std::array<int, placeCount> heroPlaceX = {28, 108, 280};

}  // namespace game
