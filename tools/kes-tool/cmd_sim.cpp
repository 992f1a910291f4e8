// kes-tool sim: the real game run headless on a fake clock, with a trace, frames and invariants.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "online/machine_identity.h"
#include "platform/posix/file_store.h"
#include "platform/posix/posix_system_info.h"
#include "platform/zlib/zlib_compressor.h"
#include "png_io.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "scene/palette.h"
#include "sim/simulator.h"

namespace kestool {

namespace {

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kes-tool sim [--seed N] [--ticks N] [--keys FILE] [--random-keys P]\n"
                 "                    [--monkey-seed N] [--trace] [--frames T1,T2,... --out DIR]\n"
                 "                    [--record FILE] [--late MS]\n"
                 "  --seed N         timer value when the game is created (default 0)\n"
                 "  --ticks N        ticks to run, 40 ms of game time each (default 1000)\n"
                 "  --keys FILE      lines 'TICK KEY [KEY...]', keys up down left right space return f1\n"
                 "  --random-keys P  each tick, with probability P, one random key press\n"
                 "  --monkey-seed N  seed of the random key presses (default: the game seed)\n"
                 "  --trace          one JSON object per tick on standard output\n"
                 "  --frames LIST    write the frames of these ticks as PNG files into --out DIR\n"
                 "  --record FILE    write the last game's recording (its timer readings and key polls, and\n"
                 "                   this machine's identity, as the game writes its own)\n"
                 "  --late MS        each wait for a tick ends 0 to MS (at most 20) ms late, as a real\n"
                 "                   timer's do (default 0: ticks exactly 40 ms apart, which the score\n"
                 "                   server sends to review)\n"
                 "Exit status 2 when an invariant of the rules is broken.\n");
}

// Accepts plain decimal digits only, with no sign or spaces. Ten digits fit easily in 64 bits, so
// the sum cannot wrap before the range check: 4294967295 passes and 4294967296 is refused. The
// value is left alone on failure.
bool parseUnsigned(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// The text is copied because strtod needs a terminating zero. The end pointer must reach the end
// of the copy, so "0.5x" is refused, and "nan" fails because its comparisons are false. The value
// may be overwritten even when the result is false.
bool parseProbability(std::string_view text, double& value) {
    const std::string s(text);
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && value >= 0.0 && value <= 1.0;
}

// The frame buffer as it would be presented: with the palette the game last asked for.
bool writeFrame(const sim::Simulator& sim, const std::filesystem::path& dir, std::uint32_t tick,
                std::string& error) {
    const scene::MemoryFrameBuffer& frame = sim.frame();
    const scene::Palette fallback;
    // A frame taken before the game has asked for a palette uses a default one, which must outlive
    // the pointer and is therefore a local of the whole function.
    const scene::Palette* palette = frame.requestedPalette() ? frame.requestedPalette() : &fallback;
    std::vector<png::Rgb> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = {(*palette)[i].r, (*palette)[i].g, (*palette)[i].b};
    // The PNG writer gets the pixels as one block without padding, so each row is copied from
    // where the frame buffer keeps it.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(frame.width()) * frame.height());
    for (int y = 0; y < frame.height(); ++y)
        std::copy(frame.row(y), frame.row(y) + frame.width(),
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width());
    char name[32];
    // Six digits make the names sort by tick: tick 40 gives frame-000040.png. Larger ticks simply
    // take more digits, and the longest name, 20 characters, still fits the buffer.
    std::snprintf(name, sizeof name, "frame-%06u.png", tick);
    return png::writeIndexed((dir / name).string(), frame.width(), frame.height(), pixels, colours, error);
}

}  // namespace

int runSim(Args args) {
    std::uint32_t seed = 0, ticks = 1000, monkeySeed = 0, late = 0;
    bool monkeySeedGiven = false, trace = false;
    double probability = 0.0;
    std::string keysPath, outDir, recordPath;
    std::set<std::uint32_t> frames;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        std::string_view v;
        auto value = [&]() {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kes-tool sim: %.*s needs a value\n", static_cast<int>(a.size()),
                             a.data());
                return false;
            }
            v = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--seed" || a == "--ticks" || a == "--monkey-seed" || a == "--late") {
            if (!value()) return 1;
            std::uint32_t n = 0;
            if (!parseUnsigned(v, n)) {
                std::fprintf(stderr, "kes-tool sim: %.*s wants a number from 0 to 4294967295, not '%.*s'\n",
                             static_cast<int>(a.size()), a.data(), static_cast<int>(v.size()), v.data());
                return 1;
            }
            if (a == "--seed") {
                seed = n;
            } else if (a == "--ticks") {
                ticks = n;
            } else if (a == "--late") {
                late = std::min<std::uint32_t>(n, 20);
            } else {
                monkeySeed = n;
                monkeySeedGiven = true;
            }
        } else if (a == "--random-keys") {
            if (!value()) return 1;
            if (!parseProbability(v, probability)) {
                std::fprintf(stderr,
                             "kes-tool sim: --random-keys wants a probability from 0 to 1, not '%.*s'\n",
                             static_cast<int>(v.size()), v.data());
                return 1;
            }
        } else if (a == "--keys") {
            if (!value()) return 1;
            keysPath = std::string(v);
        } else if (a == "--record") {
            if (!value()) return 1;
            recordPath = std::string(v);
        } else if (a == "--out") {
            if (!value()) return 1;
            outDir = std::string(v);
        } else if (a == "--frames") {
            if (!value()) return 1;
            std::string_view list = v;
            while (!list.empty()) {
                const auto comma = list.find(',');
                const std::string_view item = list.substr(0, comma);
                std::uint32_t t = 0;
                if (!parseUnsigned(item, t)) {
                    std::fprintf(stderr, "kes-tool sim: '%.*s' in --frames is not a tick number\n",
                                 static_cast<int>(item.size()), item.data());
                    return 1;
                }
                frames.insert(t);
                list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            }
        } else {
            std::fprintf(stderr, "kes-tool sim: unknown option '%.*s'\n", static_cast<int>(a.size()),
                         a.data());
            usage(stderr);
            return 1;
        }
    }
    if (!frames.empty() && outDir.empty()) {
        std::fprintf(stderr, "kes-tool sim: --frames needs --out DIR\n");
        return 1;
    }

    sim::KeyScript script;
    if (!keysPath.empty()) {
        std::ifstream in(keysPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kes-tool sim: cannot read the key script '%s'\n", keysPath.c_str());
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        auto parsed = sim::parseKeyScript(text, error);
        if (!parsed) {
            std::fprintf(stderr, "kes-tool sim: %s: %s\n", keysPath.c_str(), error.c_str());
            return 1;
        }
        script = std::move(*parsed);
    }
    if (!outDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(outDir, ec);
        if (ec) {
            std::fprintf(stderr, "kes-tool sim: cannot create '%s': %s\n", outDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    sim::Simulator sim(resources::embedded(), seed);
    sim.setKeyScript(std::move(script));
    sim.timer().setLateness(late, seed);
    if (probability > 0.0) sim.setMonkey(probability, monkeySeedGiven ? monkeySeed : seed);

    for (std::uint32_t t = 0; t < ticks; ++t) {
        sim.step();
        if (trace) std::printf("%s\n", sim.traceLine().c_str());
        if (frames.count(t)) {
            std::string error;
            if (!writeFrame(sim, outDir, t, error)) {
                std::fprintf(stderr, "kes-tool sim: frame %u: %s\n", t, error.c_str());
                return 1;
            }
        }
        if (auto broken = sim.violation()) {
            std::fflush(stdout);
            std::fprintf(stderr, "kes-tool sim: invariant broken at %s\n", broken->c_str());
            return 2;
        }
    }
    if (!recordPath.empty()) {
        platform::zlib::ZlibCompressor zlib;
        // Named as the game names its recordings: with this machine's identity (made now if the
        // game never ran), which the score server holds a registration's recording to.
        platform::posix::FileStore store{platform::posix::FileStore::defaultRoot()};
        platform::posix::PosixSystemInfo system;
        online::MachineIdentity identity(store, system);
        identity.ensure();
        replay::Recording recording = sim.recording();
        recording.machineId = identity.text();
        const std::vector<std::uint8_t> bytes = replay::encode(recording, zlib);
        std::ofstream out(recordPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !out.flush()) {
            std::fprintf(stderr, "kes-tool sim: cannot write the recording '%s'\n", recordPath.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace kestool
