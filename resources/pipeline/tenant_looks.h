// What the four tenants look like, read from resources/src/sprites/tenants.txt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette.h"

namespace resgen {

struct Shade {
    std::string ramp;
    int shade = 0;
};

enum class HairStyle { Short, Long, Fringe, Cap };
enum class Chest { None, Tie, Buttons, Stripes };
enum class Carry { Nothing, Mug, Handbag, Stick, Backpack };

struct TenantLook {
    int id = 0;
    std::string name;
    Shade skin, hair;
    HairStyle hairStyle = HairStyle::Short;
    Shade top, legs;
    bool dress = false;
    Shade belt, shoes;
    int height = 0;  // rows shorter than the tallest
    bool glasses = false;
    Chest chest = Chest::None;
    Shade chestColour;
    Shade cap;
    Carry carries = Carry::Nothing;
};

// The tenants in id order; every key given for each, every ramp one of the palette's, and exactly
// the ids 378 to 381. Nullopt with "line N: what" in error otherwise.
std::optional<std::vector<TenantLook>> parseTenantLooks(std::string_view text, const Palette& palette,
                                                        std::string& error);

}  // namespace resgen
