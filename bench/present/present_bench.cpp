// The cost of one presentation of a whole new frame (the palette alternates, so every pixel is
// converted again): through the palette into the window's surface, at 1:1 and at the 2 x
// enlargement of full screen (offscreen platform), beside the floors it is held to: a plain
// 256-entry lookup of the same frame, and a fused lookup-and-double loop.
// Goals: BM_Present1x within 1.2 x of BM_FloorLookup1x, BM_PresentFullScreen within 1.3 x of
// BM_FloorLookupDouble. BM_PresentUnchanged: a frame nothing drew into costs next to nothing;
// BM_PresentRedrawnUnchanged: a frame drawn again with the same pixels costs one compare.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/qt/display_modes.h"
#include "platform/qt/main_window.h"
#include "scene/palette.h"
#include "shell/app_window.h"

namespace {

constexpr int imageWidth = 332;
constexpr int imageHeight = 440;

// A busy picture: every palette index in use.
std::uint8_t busyPixel(int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 3); }

struct Window {
    platform::qt::MainWindow native;
    platform::qt::DisplayModes display{native};
    shell::AppWindow app{native, display, "Kelvara Energy Saver"};
    scene::Palette palettes[2];

    Window() {
        app.setMenu(128);
        app.setImageSize(imageWidth, imageHeight);
        app.buttonBar().layout(333, 2, 120);
        for (int h : {50, 50, 50, 40, 40, 50, 157})
            app.buttonBar().addButton(new shell::PushButton("[x]", 0), h);
        app.create();
        palettes[0].setGradient(0, 256, 0, 0, 40, 250, 240, 10);
        palettes[1].setGradient(0, 256, 250, 240, 10, 0, 0, 40);
        app.setPalette(&palettes[0]);
        app.present();
        for (int y = 0; y < app.height(); ++y)
            for (int x = 0; x < app.width(); ++x) app.row(y)[x] = busyPixel(x, y);
    }
};

enum class Frame { Changing, Untouched, Redrawn };

void present(benchmark::State& state, bool fullScreen, Frame frame) {
    Window w;
    if (fullScreen) {
        w.app.onMaximizeRequest();
        for (int i = 0; i < 5; ++i) {
            w.app.present();
            w.native.pumpMessages();
        }
    }
    w.app.present();
    int turn = 0;
    for (auto _ : state) {
        if (frame == Frame::Changing) w.app.setPalette(&w.palettes[++turn & 1]);
        // The same pixel again: the frame counts as drawn, and nothing in it changed.
        if (frame == Frame::Redrawn) w.app.row(0)[0] = busyPixel(0, 0);
        w.app.present();
    }
    state.counters["scale"] = w.native.scale();
}

void BM_Present1x(benchmark::State& state) { present(state, false, Frame::Changing); }
void BM_PresentFullScreen(benchmark::State& state) { present(state, true, Frame::Changing); }
void BM_PresentUnchanged(benchmark::State& state) { present(state, false, Frame::Untouched); }
void BM_PresentRedrawnUnchanged(benchmark::State& state) { present(state, false, Frame::Redrawn); }

// The floors, on the same frame and table, into a plain buffer of the target's size.
struct Floor {
    std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(imageWidth * imageHeight);
    std::array<std::uint32_t, 256> table{};
    std::vector<std::uint32_t> out;

    explicit Floor(int scale) : out(static_cast<std::size_t>(imageWidth * imageHeight * scale * scale)) {
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x)
                frame[static_cast<std::size_t>(y * imageWidth + x)] = busyPixel(x, y);
        for (int i = 0; i < 256; ++i)
            table[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203);
    }
};

[[gnu::noinline, gnu::aligned(64)]] void lookup(const std::uint8_t* src, std::uint32_t* dst, int n,
                                                const std::uint32_t* table) {
    for (int i = 0; i < n; ++i) dst[i] = table[src[i]];
}

[[gnu::noinline, gnu::aligned(64)]] void lookupDouble(const std::uint8_t* src, std::uint32_t* dst,
                                                      const std::uint32_t* table) {
    for (int y = 0; y < imageHeight; ++y) {
        const std::uint8_t* s = src + y * imageWidth;
        std::uint32_t* top = dst + 2 * y * 2 * imageWidth;
        std::uint32_t* bottom = top + 2 * imageWidth;
        for (int x = 0; x < imageWidth; ++x) {
            std::uint32_t c = table[s[x]];
            top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = c;
        }
    }
}

void BM_FloorLookup1x(benchmark::State& state) {
    Floor f(1);
    for (auto _ : state) {
        lookup(f.frame.data(), f.out.data(), imageWidth * imageHeight, f.table.data());
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}

void BM_FloorLookupDouble(benchmark::State& state) {
    Floor f(2);
    for (auto _ : state) {
        lookupDouble(f.frame.data(), f.out.data(), f.table.data());
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FloorLookup1x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present1x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorLookupDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRedrawnUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // A 1920 x 1200 offscreen screen: full screen there enlarges the 454 x 440 client 2 x.
    auto config = std::filesystem::temp_directory_path() / "kes-present-bench-screen.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920,)"
                             R"( "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    std::string platform = "offscreen:configfile=" + config.string();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(config);
    return 0;
}
