// The headless game: key scripts, monkey play, the per-tick trace and the invariant checks.
#include "sim/simulator.h"

#include <cstdio>
#include <iterator>

#include "game/game.h"
#include "game/game_assets.h"
#include "game/game_controller.h"
#include "scene/sprite.h"

namespace sim {

using game::Game;
using game::GameState;
using game::PlayState;
using game::Room;

namespace {

struct NamedKey {
    std::string_view name;
    platform::Key key;
};

// Read in both directions, by keyFromName and keyName. A key added here should also go into the
// list in parseKeyScript's error text, which is written out by hand.
constexpr NamedKey keyNames[] = {
    {"up", platform::Key::Up},       {"down", platform::Key::Down},   {"left", platform::Key::Left},
    {"right", platform::Key::Right}, {"space", platform::Key::Space}, {"return", platform::Key::Return},
    {"f1", platform::Key::F1},
};

// The keys of monkey play: everything but F1, so that games run their course.
constexpr platform::Key monkeyKeys[] = {platform::Key::Up,    platform::Key::Down,  platform::Key::Left,
                                        platform::Key::Right, platform::Key::Space, platform::Key::Return};

// The words are views into `line`, so they are valid only as long as the text behind it. Counting
// '\r' as blank lets scripts with Windows line ends parse the same.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !blank(line[j])) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Accepts plain digits only, no sign. Ten characters are enough for the largest tick, 4294967295,
// and keep the 64-bit sum from overflowing; 9999999999 still fits and is then turned down by the
// range test. Leading zeros count towards the ten.
std::optional<std::uint32_t> parseTick(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<platform::Key> keyFromName(std::string_view name) {
    for (const auto& k : keyNames)
        if (k.name == name) return k.key;
    return std::nullopt;
}

std::string_view keyName(platform::Key key) {
    for (const auto& k : keyNames)
        if (k.key == key) return k.name;
    return "?";
}

// Reads lines of a tick number followed by one or more keys. The first bad line drops the whole
// script and sets `error`; on success `error` is left as it was.
std::optional<KeyScript> parseKeyScript(std::string_view text, std::string& error) {
    KeyScript script;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a newline the rest of the text was the last line, and emptying it ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;

        const auto parts = words(line);
        // A '#' starts a comment only as the first character of the first word; further along the
        // line it is read as a key name and refused.
        if (parts.empty() || parts[0].front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const auto tick = parseTick(parts[0]);
        if (!tick) {
            error = where + "'" + std::string(parts[0]) + "' is not a tick number";
            return std::nullopt;
        }
        if (parts.size() < 2) {
            error = where + "no key after the tick";
            return std::nullopt;
        }
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const auto key = keyFromName(parts[i]);
            if (!key) {
                error = where + "unknown key '" + std::string(parts[i]) +
                        "' (keys: up down left right space return f1)";
                return std::nullopt;
            }
            // Appends, so ticks may come in any order and repeat: "12 up" and a later "12 left"
            // give tick 12 both keys, in that order.
            script.presses[*tick].push_back(*key);
        }
    }
    return script;
}

// The recorder sits on both sides of the game: the game reads time through the recorder's timer,
// and the recorder is also its tick observer. The controller is made last because it takes the
// finished services.
Simulator::Simulator(const platform::ResourceSource& resources, std::uint32_t seed)
    : timer_(seed), services_(devices_.services(recorder_.timer(), resources, keyboard_, &recorder_)) {
    controller_ = std::make_unique<game::GameController>(devices_.frame, services_);
}

Simulator::~Simulator() = default;

Game& Simulator::game() { return controller_->game(); }
const Game& Simulator::game() const { return controller_->game(); }

// The probability is per tick; 0 or less turns monkey play off.
void Simulator::setMonkey(double probability, std::uint32_t seed) {
    monkeyProbability_ = probability;
    monkey_.seed(seed);
}

void Simulator::press(platform::Key key) { keys_.tap(key); }

void Simulator::step() {
    // Scripted presses go in before the tick whose zero-based number they carry, and before the
    // monkey's.
    if (auto it = script_.presses.find(ticks_); it != script_.presses.end())
        for (platform::Key key : it->second) press(key);
    if (monkeyProbability_ > 0.0) {
        // One number is drawn each tick, and a second, to choose the key, only when a press is
        // due. Changing this pattern changes the play that a given seed produces. At a probability
        // of 0.25 a press follows when next() gives less than 8192.
        const double draw = monkey_.next() / 32768.0;
        if (draw < monkeyProbability_)
            press(monkeyKeys[monkey_.below(static_cast<int>(std::size(monkeyKeys)))]);
    }

    controller_->tick();
    lastDrawn_ = controller_->lastTickDrawn();

    // As the main loop does after every tick.
    if (keys_.query(platform::Key::F1)) controller_->requestNewGame();
    // Counted last, so during the step ticks_ is the number of the tick being played; afterwards
    // traceLine and violation take one off to name it.
    ++ticks_;
}

// Checks the state between ticks and reports the first rule found broken, in the order below;
// nothing means all hold. The message names the last tick played, or 0 before the first.
std::optional<std::string> Simulator::violation() const {
    const Game& g = game();
    const PlayState& p = g.play();
    const std::uint32_t tick = ticks_ == 0 ? 0 : ticks_ - 1;
    auto fail = [tick](const std::string& what) {
        return std::optional<std::string>("tick " + std::to_string(tick) + ": " + what);
    };
    // The game keeps this number as it goes; it is compared with a fresh count over the rooms.
    if (g.litEmptyRooms() != p.countLitEmpty())
        return fail("litEmptyRooms is " + std::to_string(g.litEmptyRooms()) + " but " +
                    std::to_string(p.countLitEmpty()) + " rooms are lit and empty");
    // Written as "not within range" so that a NaN, which fails both comparisons, is reported too.
    if (!(p.energy >= 0.0f && p.energy <= 14.0f))
        return fail("energy " + std::to_string(p.energy) + " outside 0 to 14");
    if (g.lives() < 0 || g.lives() > 3) return fail("lives " + std::to_string(g.lives()) + " outside 0 to 3");
    if (p.heroPlace < 0 || p.heroPlace > 2)
        return fail("heroPlace " + std::to_string(p.heroPlace) + " outside 0 to 2");
    if (p.heroFloor < 0 || p.heroFloor > 6)
        return fail("heroFloor " + std::to_string(p.heroFloor) + " outside 0 to 6");
    // Rooms are owned only with the light on, and a tenant who is seen owns the room it is in.
    for (int f = 0; f < game::floorCount; ++f)
        for (int s = 0; s < game::sideCount; ++s)
            if (p.room(f, s).occupied && !p.room(f, s).lit)
                return fail("room " + std::to_string(f) + "/" + std::to_string(s) + " is occupied but dark");
    if (g.state() == GameState::Playing) {
        // The second bound keeps the loop inside the tenants' array should tenantCount itself be
        // too high.
        for (int i = 0; i < p.tenantCount && i < game::maxTenants; ++i) {
            const game::Tenant& t = game::at(g.run().tenants, i);
            // The order of the tests matters: the sprite is checked for null before it is asked,
            // and roomKind 0 is ruled out before roomSide turns the kind into a side.
            if (t.sprite && t.sprite->visible() && t.roomKind != 0 &&
                !p.room(t.floor, game::roomSide(t.roomKind)).occupied)
                return fail("tenant " + std::to_string(i) + " is seen in a room it does not own");
        }
    }
    return std::nullopt;
}

// Builds one JSON object without a line end. The numbers and truth values go first, ending in a
// comma, because the two room arrays follow.
std::string traceLine(const Game& g, std::uint32_t tick, bool drawn, std::uint32_t time) {
    const PlayState& p = g.play();
    char head[640];
    std::snprintf(head, sizeof head,
                  "{\"tick\":%u,\"state\":%d,\"ticksInState\":%u,\"frozen\":%s,\"drawn\":%s,"
                  "\"score\":%d,\"level\":%d,\"lives\":%d,\"energy\":%.6g,\"energyLimit\":%d,"
                  "\"litEmptyRooms\":%d,\"heroFloor\":%d,\"heroPlace\":%d,\"fiddlerCountdown\":%d,"
                  "\"fiddlerFloor\":%d,\"accident\":%s,\"timeUp\":%s,\"quizCursor\":%d,"
                  "\"time\":%u,",
                  tick, static_cast<int>(g.state()), g.ticksInState(), g.frozen() ? "true" : "false",
                  drawn ? "true" : "false", g.scoreValue(), g.level(), g.lives(),
                  static_cast<double>(p.energy), p.energyLimit, g.litEmptyRooms(), p.heroFloor, p.heroPlace,
                  p.fiddlerCountdown, p.fiddlerFloor, p.accident ? "true" : "false",
                  g.timeUp() ? "true" : "false", p.quizCursor, time);
    std::string out = head;
    // The member pointer picks which flag of a room to print. The result is one pair per floor
    // from floor 0 up, as in "lit":[[1,0],[0,0]] for two floors with only side 0 of the first lit.
    auto flags = [&](const char* name, bool Room::*flag) {
        out += '"';
        out += name;
        out += "\":[";
        for (int f = 0; f < game::floorCount; ++f) {
            out += f ? ",[" : "[";
            out += (p.room(f, 0).*flag) ? '1' : '0';
            out += ',';
            out += (p.room(f, 1).*flag) ? '1' : '0';
            out += ']';
        }
        out += ']';
    };
    flags("lit", &Room::lit);
    out += ',';
    flags("occupied", &Room::occupied);
    out += '}';
    return out;
}

std::string Simulator::traceLine() const {
    // The sim:: is needed because the member of the same name hides the free function. The time
    // comes straight from timer_, not through the recorder's timer that the game reads.
    return sim::traceLine(game(), ticks_ == 0 ? 0u : ticks_ - 1, lastDrawn_, timer_.now());
}

}  // namespace sim
