// Blit speed: our run-list and block paths against SDL2's RLE colour-key blit and memcpy, on
// the game's sprite sizes and on a typical frame. Prints the same-run ratios at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resources/embedded.h"
#include "scene/image.h"
#include "scene/image_set.h"
#include "scene/text_console.h"

namespace {

using scene::Image;
constexpr std::uint8_t T = scene::transparentIndex;

// Shaded like a drawn sprite, so opaque runs hold varied pixels.
std::uint8_t shade(int x, int y) { return static_cast<std::uint8_t>(20 + (x * 3 + y * 5) % 40); }

// Sprite shapes close to the game's: a bulb (globe and base), a person (head, body, legs), the boy
// (wider, arms out), a meter frame (hollow) and a glyph (thin strokes).
using Shape = bool (*)(int x, int y);

bool bulb(int x, int y) {
    const int dx = x - 12, dy = y - 11;
    return dx * dx + dy * dy <= 121 || (x >= 8 && x <= 15 && y >= 22);
}
bool person(int x, int y) {
    const int dx = x - 11, dy = y - 5;
    if (dx * dx + dy * dy <= 20) return true;
    if (y >= 10 && y <= 28) return x >= 5 && x <= 16 + (y < 20 ? 2 : 0);
    if (y > 28) return (x >= 6 && x <= 9) || (x >= 12 && x <= 15);
    return false;
}
bool boy(int x, int y) {
    const int dx = x - 15, dy = y - 6;
    if (dx * dx + dy * dy <= 25) return true;
    if (y >= 13 && y <= 16) return x >= 1 && x <= 29;  // arms stretched out
    if (y >= 12 && y <= 30) return x >= 9 && x <= 21;
    if (y > 30) return (x >= 10 && x <= 13) || (x >= 17 && x <= 20);
    return false;
}
// The meter's filling: a rounded tube.
bool meter(int x, int y) {
    const int inset = (y == 0 || y == 47) ? 3 : (y == 1 || y == 46) ? 2 : 1;
    return x >= inset && x < 12 - inset;
}
bool glyph(int x, int y) {
    // An "A": two slanted strokes and a bar.
    if (y < 2 || y > 11) return false;
    const int left = 3 - (y - 2) / 3, right = 4 + (y - 2) / 3;
    return x == left || x == right || (y == 7 && x > left && x < right);
}

std::unique_ptr<Image> makeSprite(int w, int h, Shape inside) {
    auto image = std::make_unique<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->row(y)[x] = inside(x, y) ? shade(x, y) : T;
    image->scanTransparency();
    image->buildRunList();
    return image;
}

std::unique_ptr<Image> makeBackground() {
    auto image = std::make_unique<Image>(scene::screenWidth, scene::screenHeight);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) image->row(y)[x] = static_cast<std::uint8_t>((x ^ y) % 200);
    return image;
}

// The game's own pictures when they are linked in (hero, tenant, Fiddler, meter filling, the
// glyph "A" of the font, the house); drawn stand-ins of the same sizes otherwise.
std::unique_ptr<Image> gamePicture(int resource, int index, int w, int h) {
    scene::ImageSet set;
    if (!set.loadFromResource(resources::embedded(), resource) || set.count() <= index) return nullptr;
    Image* image = set.get(index);
    if (image->width() != w || image->height() != h) return nullptr;
    auto copy = image->copy();
    copy->buildRunList();
    return copy;
}

std::unique_ptr<Image> gameGlyph() {
    scene::ImageSet strip;
    if (!strip.loadFromResource(resources::embedded(), 246)) return nullptr;
    scene::TextConsole console(nullptr);
    console.setFont(&strip);
    if (!console.font() || console.font()->count() < 94) return nullptr;
    auto copy = console.font()->get(scene::TextConsole::glyphIndex('A'))->copy();
    copy->buildRunList();
    return copy;
}

template <typename Make>
std::unique_ptr<Image> either(std::unique_ptr<Image> game, Make standIn) {
    return game ? std::move(game) : standIn();
}

struct Sprites {
    std::unique_ptr<Image> bulb =
        either(gamePicture(249, 0, 24, 30), [] { return makeSprite(24, 30, ::bulb); });
    std::unique_ptr<Image> person =
        either(gamePicture(378, 0, 22, 43), [] { return makeSprite(22, 43, ::person); });
    std::unique_ptr<Image> boy =
        either(gamePicture(385, 0, 31, 43), [] { return makeSprite(31, 43, ::boy); });
    std::unique_ptr<Image> meter =
        either(gamePicture(382, 1, 12, 48), [] { return makeSprite(12, 48, ::meter); });
    std::unique_ptr<Image> glyph = either(gameGlyph(), [] { return makeSprite(8, 14, ::glyph); });
    std::unique_ptr<Image> background = either(gamePicture(563, 0, 332, 440), makeBackground);
};

Sprites& sprites() {
    static Sprites s;
    return s;
}

// SDL's side: 8-bit surfaces sharing one palette, so the blit copies indices unmapped.
struct SdlImages {
    SDL_Palette* palette = SDL_AllocPalette(256);
    SDL_Surface* screen = make(scene::screenWidth, scene::screenHeight);

    SDL_Surface* make(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetSurfacePalette(s, palette);
        return s;
    }
    SDL_Surface* from(const Image& image, bool keyed) {
        SDL_Surface* s = make(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, image.row(y),
                        static_cast<std::size_t>(image.width()));
        if (keyed) {
            SDL_SetColorKey(s, SDL_TRUE, T);
            SDL_SetSurfaceRLE(s, 1);
        }
        // The first blit encodes the RLE form; keep that out of the measurement.
        SDL_Rect at{0, 0, 0, 0};
        SDL_BlitSurface(s, nullptr, screen, &at);
        return s;
    }
};

SdlImages& sdl() {
    static SdlImages s;
    return s;
}

Image& screen() {
    static Image image(scene::screenWidth, scene::screenHeight);
    return image;
}

constexpr int atX = 101, atY = 133;

void oursSprite(benchmark::State& state, const Image& sprite) {
    Image& dst = screen();
    for (auto _ : state) {
        dst.blit(sprite, atX, atY);
        benchmark::ClobberMemory();
    }
}

void sdlSprite(benchmark::State& state, const Image& sprite, bool keyed) {
    SDL_Surface* src = sdl().from(sprite, keyed);
    for (auto _ : state) {
        SDL_Rect at{atX, atY, 0, 0};
        SDL_BlitSurface(src, nullptr, sdl().screen, &at);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
}

#define SPRITE_PAIR(name, member)                                                      \
    void BM_Ours_##name(benchmark::State& s) { oursSprite(s, *sprites().member); }     \
    void BM_Sdl_##name(benchmark::State& s) { sdlSprite(s, *sprites().member, true); } \
    BENCHMARK(BM_Ours_##name);                                                         \
    BENCHMARK(BM_Sdl_##name)

SPRITE_PAIR(Bulb24x30, bulb);
SPRITE_PAIR(Person22x43, person);
SPRITE_PAIR(Boy31x43, boy);
SPRITE_PAIR(Meter12x48, meter);
SPRITE_PAIR(Glyph8x14, glyph);

void BM_Ours_Background(benchmark::State& state) {
    Image& dst = screen();
    const Image& bg = *sprites().background;
    for (auto _ : state) {
        dst.blit(bg, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ours_Background);

void BM_Sdl_Background(benchmark::State& state) { sdlSprite(state, *sprites().background, false); }
BENCHMARK(BM_Sdl_Background);

void BM_Memcpy_Frame(benchmark::State& state) {
    std::vector<std::uint8_t> from(146080, 7), to(146080);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_Frame);

// A typical playing frame: the house, ten tenants, the hero, five meters and forty glyphs, all
// inside the play area.
struct Placed {
    const Image* image;
    int x, y;
};

std::vector<Placed> typicalFrame(const Sprites& s) {
    std::vector<Placed> frame;
    frame.push_back({s.background.get(), 0, 0});
    for (int i = 0; i < 10; ++i) frame.push_back({s.person.get(), 12 + (i * 37) % 290, 30 + (i * 61) % 380});
    frame.push_back({s.bulb.get(), 150, 200});
    for (int i = 0; i < 5; ++i) frame.push_back({s.meter.get(), 10 + i * 16, 380});
    for (int i = 0; i < 40; ++i) frame.push_back({s.glyph.get(), 20 + (i % 20) * 9, 410 + (i / 20) * 15});
    return frame;
}

void BM_Ours_TypicalFrame(benchmark::State& state) {
    const auto frame = typicalFrame(sprites());
    Image& dst = screen();
    for (auto _ : state) {
        for (const auto& p : frame) dst.blit(*p.image, p.x, p.y);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Ours_TypicalFrame);

// The floor: the same rectangles copied opaque, one memcpy per row (the background in one).
void BM_Opaque_TypicalFrame(benchmark::State& state) {
    const auto frame = typicalFrame(sprites());
    Image& dst = screen();
    const std::ptrdiff_t pitch = dst.pitch();
    for (auto _ : state) {
        for (const auto& p : frame) {
            const Image& src = *p.image;
            std::uint8_t* to = dst.row(p.y) + p.x;
            if (src.width() == dst.width()) {
                std::memcpy(to, src.pixels(), static_cast<std::size_t>(src.byteSize()));
                continue;
            }
            for (int y = 0; y < src.height(); ++y, to += pitch)
                std::memcpy(to, src.row(y), static_cast<std::size_t>(src.width()));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Opaque_TypicalFrame);

void BM_Sdl_TypicalFrame(benchmark::State& state) {
    const auto frame = typicalFrame(sprites());
    std::map<const Image*, SDL_Surface*> surfaces;
    for (const auto& p : frame)
        if (!surfaces.count(p.image)) surfaces[p.image] = sdl().from(*p.image, p.image->hasTransparency());
    for (auto _ : state) {
        for (const auto& p : frame) {
            SDL_Rect at{p.x, p.y, 0, 0};
            SDL_BlitSurface(surfaces[p.image], nullptr, sdl().screen, &at);
        }
        benchmark::ClobberMemory();
    }
    for (auto& [image, surface] : surfaces) SDL_FreeSurface(surface);
}
BENCHMARK(BM_Sdl_TypicalFrame);

// Collects the times of this run and prints the ratios the goals are stated in.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // With repetitions, the medians: one noisy repetition must not decide a ratio.
        for (const auto& [name, time] : medians_) times_[name] = time;
        std::printf("\n%-34s %10s %8s\n", "ratio", "value", "goal");
        ratio("Bulb24x30 ours / SDL RLE", "BM_Ours_Bulb24x30", "BM_Sdl_Bulb24x30", 0.6);
        ratio("Person22x43 ours / SDL RLE", "BM_Ours_Person22x43", "BM_Sdl_Person22x43", 0.6);
        ratio("Boy31x43 ours / SDL RLE", "BM_Ours_Boy31x43", "BM_Sdl_Boy31x43", 0.6);
        ratio("Meter12x48 ours / SDL RLE", "BM_Ours_Meter12x48", "BM_Sdl_Meter12x48", 0.6);
        ratio("Glyph8x14 ours / SDL RLE", "BM_Ours_Glyph8x14", "BM_Sdl_Glyph8x14", 0.8);
        ratio("Frame ours / SDL", "BM_Ours_TypicalFrame", "BM_Sdl_TypicalFrame", 0.8);
        ratio("Frame ours / opaque rectangles", "BM_Ours_TypicalFrame", "BM_Opaque_TypicalFrame", 1.1);
        ratio("Background ours / memcpy", "BM_Ours_Background", "BM_Memcpy_Frame", 1.2);
        ratio("Background SDL / memcpy", "BM_Sdl_Background", "BM_Memcpy_Frame", 0);
    }

private:
    void ratio(const char* label, const std::string& a, const std::string& b, double goal) {
        if (!times_.count(a) || !times_.count(b) || times_[b] <= 0) return;
        const double r = times_[a] / times_[b];
        if (goal > 0)
            std::printf("%-34s %10.2f %8.2f %s\n", label, r, goal, r <= goal ? "met" : "MISSED");
        else
            std::printf("%-34s %10.2f %8s\n", label, r, "-");
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Ratios are only meaningful within one run on a quiet machine; repeating in random order and
    // taking medians keeps a burst of other load from landing on one side of a comparison.
    // Flags given on the command line come later and win.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char minTime[] = "--benchmark_min_time=0.05";
    args.insert(args.begin() + 1, {repetitions, interleave, aggregates, minTime});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    const Sprites& s = sprites();
    const std::pair<const char*, const Image*> named[] = {{"bulb", s.bulb.get()},
                                                          {"person", s.person.get()},
                                                          {"boy", s.boy.get()},
                                                          {"meter", s.meter.get()},
                                                          {"glyph", s.glyph.get()}};
    std::printf("drawn by");
    for (const auto& [name, image] : named)
        std::printf(" %s: %s;", name, image->runList() ? "run list" : "pixel path (quarter rule)");
    std::printf("\n");
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
