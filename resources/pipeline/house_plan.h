// The plan of the house's rooms, read from resources/src/pictures/house.txt.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette.h"

namespace resgen::house {

struct Painter;

// One piece of furniture as the plan places it; x from the room's left edge, y from its floor line.
struct Piece {
    int x = 0, y = 0;
    std::vector<int> numbers;
    std::vector<std::string> ramps;
    bool right = false;
};

struct FurnitureKind {
    const char* name;
    const char* args;  // one letter per argument: x, y, n (a number), c (a ramp), d (left|right)
    void (*draw)(Painter&, const Piece&);  // the piece with x and y made absolute
};

// The kind of that name, or null.
const FurnitureKind* findFurniture(std::string_view name);

struct PlacedPiece {
    const FurnitureKind* kind = nullptr;
    Piece piece;
};

enum class Wallpaper { Plain, Stripes, Dots, Diamonds, Tiles };
enum class Floor { Boards, Tiles, Carpet };

struct RoomPlan {
    bool defined = false;
    std::string name;
    std::string wall = "cream";
    Wallpaper pattern = Wallpaper::Plain;
    Floor floor = Floor::Boards;
    int windowX = -1, windowW = 0;  // no window when windowX < 0
    std::string curtain;            // empty: none
    int lampX = 0;
    std::vector<PlacedPiece> pieces;
};

struct HousePlan {
    std::array<std::array<RoomPlan, 2>, 7> rooms;  // [floor][side]
};

// Checks every name against the furniture and the palette's ramps; every one of the 14 rooms
// must be planned once. Nullopt with "line N: what" in error otherwise.
std::optional<HousePlan> parseHousePlan(std::string_view text, const Palette& palette, std::string& error);

}  // namespace resgen::house
