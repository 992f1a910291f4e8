// Reading the tenants' looks.
#include "tenant_looks.h"
#include "keyword_lines.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace resgen {

std::optional<std::vector<TenantLook>> parseTenantLooks(std::string_view text, const Palette& palette,
                                                        std::string& error) {
    static const std::set<std::string> keys = {"skin",   "hair",    "top",   "legs", "belt",   "shoes",
                                               "height", "glasses", "chest", "cap",  "carries"};
    std::vector<TenantLook> looks;
    std::set<std::string> given;
    KeywordLines lines(text);
    int tenantLine = 0;
    auto fail = [&](const std::string& what) {
        error = lines.where(what);
        return std::nullopt;
    };
    auto complete = [&]() -> bool {
        if (looks.empty() || given == keys) return true;
        for (const auto& k : keys)
            if (!given.count(k)) {
                error = "line " + std::to_string(tenantLine) + ": tenant " + std::to_string(looks.back().id) +
                        " has no '" + k + "'";
                break;
            }
        return false;
    };
    auto colour = [&](std::istringstream& w, Shade& out) {
        return static_cast<bool>(w >> out.ramp >> out.shade) && palette.shades(out.ramp) > 0 &&
               out.shade >= 0 && out.shade < palette.shades(out.ramp);
    };
    while (lines.next()) {
        std::istringstream& w = lines.words();
        const std::string& key = lines.key();
        if (key == "tenant") {
            if (!complete()) return std::nullopt;
            TenantLook t;
            if (!(w >> t.id)) return fail("expected 'tenant ID NAME'");
            std::getline(w >> std::ws, t.name);
            looks.push_back(t);
            given.clear();
            tenantLine = lines.lineNumber();
            continue;
        }
        if (looks.empty()) return fail("'" + key + "' before the first tenant");
        if (!keys.count(key)) return fail("unknown key '" + key + "'");
        if (!given.insert(key).second) return fail("'" + key + "' given twice");
        TenantLook& t = looks.back();
        std::string word;
        bool ok = true;
        if (key == "skin")
            ok = colour(w, t.skin);
        else if (key == "top")
            ok = colour(w, t.top);
        else if (key == "belt")
            ok = colour(w, t.belt);
        else if (key == "shoes")
            ok = colour(w, t.shoes);
        else if (key == "cap")
            ok = colour(w, t.cap);
        else if (key == "hair") {
            ok = colour(w, t.hair) && static_cast<bool>(w >> word);
            if (word == "short")
                t.hairStyle = HairStyle::Short;
            else if (word == "long")
                t.hairStyle = HairStyle::Long;
            else if (word == "fringe")
                t.hairStyle = HairStyle::Fringe;
            else if (word == "cap")
                t.hairStyle = HairStyle::Cap;
            else
                ok = false;
        } else if (key == "legs") {
            ok = colour(w, t.legs) && static_cast<bool>(w >> word) && (word == "trousers" || word == "dress");
            t.dress = word == "dress";
        } else if (key == "height") {
            ok = static_cast<bool>(w >> t.height) && t.height >= 0 && t.height <= 4;
        } else if (key == "glasses") {
            ok = static_cast<bool>(w >> word) && (word == "yes" || word == "no");
            t.glasses = word == "yes";
        } else if (key == "chest") {
            ok = static_cast<bool>(w >> word);
            if (word == "none")
                t.chest = Chest::None;
            else if (word == "tie")
                t.chest = Chest::Tie;
            else if (word == "buttons")
                t.chest = Chest::Buttons;
            else if (word == "stripes")
                t.chest = Chest::Stripes;
            else
                ok = false;
            if (ok && t.chest != Chest::None) ok = colour(w, t.chestColour);
        } else if (key == "carries") {
            ok = static_cast<bool>(w >> word);
            if (word == "nothing")
                t.carries = Carry::Nothing;
            else if (word == "mug")
                t.carries = Carry::Mug;
            else if (word == "handbag")
                t.carries = Carry::Handbag;
            else if (word == "stick")
                t.carries = Carry::Stick;
            else if (word == "backpack")
                t.carries = Carry::Backpack;
            else
                ok = false;
        }
        if (!ok) return fail("bad value for '" + key + "' (see the file's header)");
    }
    if (!complete()) return std::nullopt;
    std::vector<int> ids;
    for (const auto& t : looks) ids.push_back(t.id);
    if (ids != std::vector<int>{378, 379, 380, 381}) {
        return fail("the tenants must be 378, 379, 380 and 381, in that order");
    }
    return looks;
}

}  // namespace resgen
