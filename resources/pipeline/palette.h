// A 256-colour palette read from a palette source file, with its colours reachable by ramp name.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace resgen {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

class Palette {
public:
    // Parses the palette source format (see resources/src/palettes/README.md). On a syntax error
    // returns nullopt and sets error to "line N: what".
    static std::optional<Palette> parse(std::string_view text, std::string& error);

    const std::array<Rgb, 256>& colours() const { return colours_; }

    // Entry `shade` (0 darkest) of the named ramp; shades beyond the ramp are clamped. A ramp name
    // that does not exist is a programming error of the art code: it aborts the generator.
    std::uint8_t operator()(const std::string& ramp, int shade) const;
    int shades(const std::string& ramp) const;
    std::vector<std::uint8_t> ramp(const std::string& name, int from = 0, int to = -1) const;

    // The entry nearest to a colour, 253 never chosen.
    std::uint8_t nearest(Rgb c) const;
    // The entry k shades lighter (k < 0: darker) in the ramp that holds index, clamped to the ramp.
    std::uint8_t shift(std::uint8_t index, int k) const;

private:
    struct Ramp {
        int first = 0, count = 0;
    };
    std::array<Rgb, 256> colours_{};
    std::map<std::string, Ramp> ramps_;
};

}  // namespace resgen
