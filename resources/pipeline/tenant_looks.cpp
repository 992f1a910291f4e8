// Reading the tenants' looks.
#include "tenant_looks.h"
#include "keyword_lines.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

namespace resgen {

namespace {

// The next word as the value `names` gives it; false when it is none of them.
template <typename Value>
bool oneOf(std::istream& words, std::initializer_list<std::pair<std::string_view, Value>> names, Value& out) {
    std::string word;
    // The word is consumed even when it matches nothing, but `out` is written only on a match, so
    // a failed call leaves the field as it was.
    if (!(words >> word)) return false;
    for (const auto& [name, value] : names)
        if (word == name) {
            out = value;
            return true;
        }
    return false;
}

}  // namespace

// Works as one pass in which each key line fills looks.back(), the tenant opened by the latest
// 'tenant' line, while `given` collects the keys seen for it. A tenant's completeness can only be
// judged once the next one starts or the text ends, so complete() runs at both places.
std::optional<std::vector<TenantLook>> parseTenantLooks(std::string_view text, const Palette& palette,
                                                        std::string& error) {
    // Serves both to refuse unknown keys and to demand missing ones, so a key added here becomes
    // compulsory for every tenant and needs its own branch below. Without a branch, its value
    // would be accepted unread.
    static const std::set<std::string> keys = {"skin",   "hair",    "top",   "legs", "belt",   "shoes",
                                               "height", "glasses", "chest", "cap",  "carries"};
    std::vector<TenantLook> looks;
    std::set<std::string> given;
    KeywordLines lines(text, error);
    int tenantLine = 0;
    auto complete = [&]() -> bool {
        // No tenant yet counts as complete, which lets the first 'tenant' line through. A text
        // without tenants passes here too and is stopped by the id check at the end.
        if (looks.empty() || given == keys) return true;
        for (const auto& k : keys)
            if (!given.count(k)) {
                // Names the line where the tenant began, since the reader has already moved past
                // its keys. The set is sorted, so a tenant lacking both 'top' and 'belt' is
                // reported for 'belt'.
                error = "line " + std::to_string(tenantLine) + ": tenant " + std::to_string(looks.back().id) +
                        " has no '" + k + "'";
                break;
            }
        return false;
    };
    // Reads a ramp name and a shade number. The range is checked against that ramp's own length:
    // with 8 shades, 0 to 7 pass and 8 fails.
    auto colour = [&](std::istringstream& w, Shade& out) {
        return static_cast<bool>(w >> out.ramp >> out.shade) && palette.shades(out.ramp) > 0 &&
               out.shade >= 0 && out.shade < palette.shades(out.ramp);
    };
    while (lines.next()) {
        std::istringstream& w = lines.words();
        const std::string& key = lines.key();
        if (key == "tenant") {
            // Has to come before push_back and clear(), because it judges looks.back() and `given`
            // while they still belong to the previous tenant.
            if (!complete()) return std::nullopt;
            TenantLook t;
            if (!(w >> t.id)) return lines.fail("expected 'tenant ID NAME'");
            // Takes the rest of the line, so a name may contain spaces.
            std::getline(w >> std::ws, t.name);
            looks.push_back(t);
            given.clear();
            tenantLine = lines.lineNumber();
            continue;
        }
        if (looks.empty()) return lines.fail("'" + key + "' before the first tenant");
        if (!keys.count(key)) return lines.fail("unknown key '" + key + "'");
        if (!given.insert(key).second) return lines.fail("'" + key + "' given twice");
        TenantLook& t = looks.back();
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
        else if (key == "hair")
            ok = colour(w, t.hair) && oneOf(w,
                                            {{"short", HairStyle::Short},
                                             {"long", HairStyle::Long},
                                             {"fringe", HairStyle::Fringe},
                                             {"cap", HairStyle::Cap}},
                                            t.hairStyle);
        else if (key == "legs")
            ok = colour(w, t.legs) && oneOf(w, {{"trousers", false}, {"dress", true}}, t.dress);
        else if (key == "height")
            ok = static_cast<bool>(w >> t.height) && t.height >= 0 && t.height <= 4;
        else if (key == "glasses")
            ok = oneOf(w, {{"no", false}, {"yes", true}}, t.glasses);
        else if (key == "chest") {
            ok = oneOf(w,
                       {{"none", Chest::None},
                        {"tie", Chest::Tie},
                        {"buttons", Chest::Buttons},
                        {"stripes", Chest::Stripes}},
                       t.chest);
            // A colour is expected only after a real chest style: 'chest none' ends there, while
            // 'chest tie' needs a ramp and shade too. With none, chestColour keeps an empty ramp,
            // so test `chest` before looking it up.
            if (ok && t.chest != Chest::None) ok = colour(w, t.chestColour);
        } else if (key == "carries")
            ok = oneOf(w,
                       {{"nothing", Carry::Nothing},
                        {"mug", Carry::Mug},
                        {"handbag", Carry::Handbag},
                        {"stick", Carry::Stick},
                        {"backpack", Carry::Backpack}},
                       t.carries);
        if (!ok) return lines.fail("bad value for '" + key + "' (see the file's header)");
    }
    // The last tenant has no following 'tenant' line to trigger this check.
    if (!complete()) return std::nullopt;
    std::vector<int> ids;
    for (const auto& t : looks) ids.push_back(t.id);
    // Comparing whole vectors checks count, order and duplicates at once: 378, 380, 379, 381
    // fails, and so does an empty list.
    if (ids != std::vector<int>{378, 379, 380, 381}) {
        return lines.fail("the tenants must be 378, 379, 380 and 381, in that order");
    }
    return looks;
}

}  // namespace resgen
