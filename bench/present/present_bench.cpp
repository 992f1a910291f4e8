// The cost of one presentation: the frame converted through the palette and painted into the
// window's backing store, at 1:1 and at the 2 x enlargement of full screen (offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/qt/display_modes.h"
#include "platform/qt/main_window.h"
#include "scene/palette.h"
#include "shell/app_window.h"

namespace {

struct Window {
    platform::qt::MainWindow native;
    platform::qt::DisplayModes display{native};
    shell::AppWindow app{native, display, "Kelvara Energy Saver"};
    scene::Palette palette;

    Window() {
        app.setMenu(128);
        app.setImageSize(332, 440);
        app.buttonBar().layout(333, 2, 120);
        for (int h : {50, 50, 50, 40, 40, 50, 157}) app.buttonBar().addButton(new shell::PushButton("[x]", 0), h);
        app.create();
        palette.setGradient(0, 256, 0, 0, 40, 250, 240, 10);
        app.setPalette(&palette);
        app.present();
        // A busy picture: every palette index in use.
        for (int y = 0; y < app.height(); ++y)
            for (int x = 0; x < app.width(); ++x) app.row(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 3);
    }
};

void present(benchmark::State& state, bool fullScreen) {
    Window w;
    if (fullScreen) {
        w.app.onMaximizeRequest();
        for (int i = 0; i < 5; ++i) {
            w.app.present();
            w.native.pumpMessages();
        }
    }
    for (auto _ : state) w.app.present();
    state.counters["scale"] = w.native.scale();
}

void BM_Present1x(benchmark::State& state) { present(state, false); }
void BM_PresentFullScreen(benchmark::State& state) { present(state, true); }

BENCHMARK(BM_Present1x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullScreen)->Unit(benchmark::kMicrosecond);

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
