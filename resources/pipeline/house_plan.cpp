// Reading the house plan: rooms, their look and their furniture.
#include "house_plan.h"
#include "keyword_lines.h"

#include <charconv>
#include <sstream>

namespace resgen::house {

// Builds the plan of the house from keyword lines in one pass. A 'room' line selects a slot and
// the lines after it fill that slot, so their order carries meaning. Keywords that are not about
// the room's look are searched for as furniture, whose args string dictates how the rest of the
// line is read. The first mistake ends the parse through lines.fail, which sets error and gives
// the empty result, so a half-filled plan is not returned.
std::optional<HousePlan> parseHousePlan(std::string_view text, const Palette& palette, std::string& error) {
    HousePlan plan;
    // Points into plan's fixed arrays, which do not reallocate, so it stays valid; null until the
    // first 'room' line.
    RoomPlan* room = nullptr;
    KeywordLines lines(text, error);
    auto ramp = [&](const std::string& name) { return palette.shades(name) > 0; };
    while (lines.next()) {
        std::istringstream& w = lines.words();
        const std::string& key = lines.key();
        if (key == "room") {
            int floor = -1;
            std::string side;
            // Floor 0 is the top one: drawHouse paints it at y 0 and puts a 7 on its plaque.
            if (!(w >> floor >> side) || floor < 0 || floor > 6 || (side != "left" && side != "right"))
                return lines.fail("expected 'room 0-6 left|right NAME'");
            room = &plan.rooms[static_cast<std::size_t>(floor)][side == "right" ? 1 : 0];
            if (room->defined)
                return lines.fail("room " + std::to_string(floor) + " " + side + " planned twice");
            room->defined = true;
            // The name is the rest of the line and may hold spaces; an empty one is accepted.
            std::getline(w >> std::ws, room->name);
            continue;
        }
        if (!room) return lines.fail("'" + key + "' before the first room");
        if (key == "wall") {
            std::string hue, pattern;
            if (!(w >> hue >> pattern) || !ramp(hue))
                return lines.fail("expected 'wall RAMP PATTERN' with a ramp of the palette");
            // drawRoom hands the enum's number on to wallpaper, so a new pattern needs a row here
            // and an enum value that fits there.
            static const std::pair<const char*, Wallpaper> patterns[] = {{"plain", Wallpaper::Plain},
                                                                         {"stripes", Wallpaper::Stripes},
                                                                         {"dots", Wallpaper::Dots},
                                                                         {"diamonds", Wallpaper::Diamonds},
                                                                         {"tiles", Wallpaper::Tiles}};
            bool found = false;
            for (const auto& [name, value] : patterns)
                if (pattern == name) room->pattern = value, found = true;
            if (!found) return lines.fail("unknown wallpaper '" + pattern + "'");
            room->wall = hue;
        } else if (key == "floor") {
            std::string kind;
            w >> kind;
            if (kind == "boards")
                room->floor = Floor::Boards;
            else if (kind == "tiles")
                room->floor = Floor::Tiles;
            else if (kind == "carpet")
                room->floor = Floor::Carpet;
            else
                return lines.fail("unknown floor '" + kind + "'");
        } else if (key == "window") {
            // A negative x is refused because drawRoom takes it to mean no window.
            if (!(w >> room->windowX >> room->windowW) || room->windowX < 0 || room->windowW < 4)
                return lines.fail("expected 'window X WIDTH [CURTAIN]'");
            if (w >> room->curtain && !ramp(room->curtain))
                return lines.fail("unknown curtain ramp '" + room->curtain + "'");
        } else if (key == "lamp") {
            if (!(w >> room->lampX)) return lines.fail("expected 'lamp X'");
        } else {
            // A misspelt keyword ends up here too and is reported as unknown furniture.
            const FurnitureKind* kind = findFurniture(key);
            if (!kind) return lines.fail("unknown piece of furniture '" + key + "'");
            PlacedPiece placed{kind, {}};
            // One word is read per letter. With args "xync" the words "12 0 5 red" give x 12, y 0,
            // numbers {5} and ramps {"red"}.
            for (const char* a = kind->args; *a; ++a) {
                std::string word;
                if (!(w >> word))
                    return lines.fail(key + " needs " + std::to_string(std::string(kind->args).size()) +
                                      " arguments");
                if (*a == 'c') {
                    if (!ramp(word)) return lines.fail("unknown ramp '" + word + "'");
                    placed.piece.ramps.push_back(word);
                } else if (*a == 'd') {
                    if (word != "left" && word != "right")
                        return lines.fail("expected left or right, not '" + word + "'");
                    placed.piece.right = word == "right";
                } else {
                    int v = 0;
                    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
                    // The whole word must be used up: "12px" stops early and fails, as does a
                    // number too large for int.
                    if (ec != std::errc() || end != word.data() + word.size())
                        return lines.fail("'" + word + "' is not a number");
                    if (*a == 'x')
                        placed.piece.x = v;
                    else if (*a == 'y')
                        placed.piece.y = v;
                    else
                        placed.piece.numbers.push_back(v);
                }
            }
            std::string extra;
            if (w >> extra) return lines.fail("too many arguments for " + key);
            // drawRoom paints the pieces in this order, so later ones cover earlier ones.
            room->pieces.push_back(std::move(placed));
        }
    }
    for (std::size_t f = 0; f < plan.rooms.size(); ++f)
        for (std::size_t s = 0; s < plan.rooms[f].size(); ++s)
            if (!plan.rooms[f][s].defined)
                return lines.fail("room " + std::to_string(f) + (s ? " right" : " left") + " is not planned");
    return plan;
}

}  // namespace resgen::house
