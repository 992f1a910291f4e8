// The real game's processor use and start-up, measured from outside under Xvfb (1920 x 1200, no
// window manager, silent dummy audio): the time from exec to the title picture on the screen and
// the processor time spent until then, then the processor share of each thread over a few seconds
// on the idle title, on the title covered by another window, while playing in a window and while
// playing in full screen (2 x), and the resident memory after each of the last two. Per-thread
// times come from /proc/<pid>/task/*/schedstat. Each build gets a cache of its own, filled by one
// run before the measured ones (the first run renders the song's recording).
//
// Counters (percent of one core; "other" is every thread but the main and the audio thread):
//   first_frame_ms, startup_cpu_ms, {title,covered,play,full}_{main,audio,other,total},
//   audio_wakeups_s, rss_play_mb, rss_full_mb.
// KES_BENCH_GAMES="label=path:label=path" compares several builds in one run; with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true they take turns.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double sampleSeconds = 5.0;

std::string displayName;

pid_t spawn(const std::string& command) {
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

std::string readLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// utime + stime of the whole process (dead threads included), in seconds.
double processCpu(pid_t pid) {
    std::string line = readLine("/proc/" + std::to_string(pid) + "/stat");
    auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct ThreadSample {
    std::string name;
    double seconds = 0;              // time on a processor
    unsigned long long wakeups = 0;  // voluntary context switches
};

// Every live thread of the process by its id.
std::map<int, ThreadSample> threads(pid_t pid) {
    std::map<int, ThreadSample> out;
    fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec)) {
        int tid = std::atoi(entry.path().filename().c_str());
        ThreadSample s;
        s.name = readLine(entry.path() / "comm");
        std::istringstream(readLine(entry.path() / "schedstat")) >> s.seconds;
        s.seconds /= 1e9;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.wakeups = std::stoull(line.substr(24));
        out[tid] = s;
    }
    return out;
}

double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

bool isAudioThread(const std::string& name) { return name.rfind("SDLAudio", 0) == 0; }

// The share of one core each kind of thread took over `seconds` of wall time.
void sampleThreads(pid_t pid, const std::string& prefix, benchmark::State& state) {
    auto before = threads(pid);
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(sampleSeconds));
    auto after = threads(pid);
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double main = 0, audio = 0, other = 0, wakeups = 0;
    for (const auto& [tid, s] : after) {
        auto b = before.find(tid);
        double used = s.seconds - (b == before.end() ? 0 : b->second.seconds);
        if (tid == pid) {
            main += used;
        } else if (isAudioThread(s.name)) {
            audio += used;
            wakeups += static_cast<double>(s.wakeups - (b == before.end() ? 0 : b->second.wakeups));
        } else {
            other += used;
        }
    }
    state.counters[prefix + "_main"] = 100 * main / wall;
    state.counters[prefix + "_audio"] = 100 * audio / wall;
    state.counters[prefix + "_other"] = 100 * other / wall;
    state.counters[prefix + "_total"] = 100 * (main + audio + other) / wall;
    if (prefix == "play") state.counters["audio_wakeups_s"] = wakeups / wall;
}

void key(const std::string& name) {
    if (std::system(("xdotool key " + name + " >/dev/null 2>&1").c_str()) != 0)
        std::fprintf(stderr, "xdotool failed\n");
}

// Waits for the game's top-level window to be mapped and to show a picture in its play area (at
// least 16 colours in a band no menu bar or box reaches); the time since `start`, or a negative
// value after 10 s.
double waitForFirstFrame(xcb_connection_t* c, Clock::time_point start) {
    xcb_window_t window = 0;
    auto deadline = start + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY && !window) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                auto geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, map->window), nullptr);
                if (geometry && geometry->width >= 400 && geometry->height >= 400) window = map->window;
                std::free(geometry);
            }
            std::free(e);
        }
        if (window) {
            auto reply = xcb_get_image_reply(
                c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 200, 332, 200, ~0u), nullptr);
            if (reply) {
                const auto* px = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
                int n = xcb_get_image_data_length(reply) / 4;
                std::set<std::uint32_t> colours;
                for (int i = 0; i < n && colours.size() < 16; i += 7) colours.insert(px[i] & 0xFFFFFF);
                std::free(reply);
                if (colours.size() >= 16)
                    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// Maps (or takes away) a window over the whole screen, above the game's.
void cover(xcb_connection_t* c, bool on) {
    static xcb_window_t window = 0;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (on && !window) {
        window = xcb_generate_id(c);
        std::uint32_t values[] = {screen->black_pixel, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
    } else if (!on && window) {
        xcb_destroy_window(c, window);
        window = 0;
    }
    xcb_flush(c);
}

// The song is rendered to the cache on a game's first run; the figures are those of every run after.
// A build that keeps no recording writes nothing within its first seconds and is left at that.
void warmCache(const std::string& game, const fs::path& cache) {
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    auto state = [&] {
        int written = 0, writing = 0;
        std::error_code error;
        for (const auto& e : fs::recursive_directory_iterator(cache, error)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("song-", 0) != 0) continue;
            (name.find(".tmp-") != std::string::npos ? writing : written)++;
        }
        return written ? 2 : writing ? 1 : 0;
    };
    if (state() == 2) return;
    pid_t pid = spawn(game + " >/dev/null 2>&1");
    for (auto begun = Clock::now(); Clock::now() - begun < std::chrono::seconds(120);) {
        const int now = state();
        if (now == 2 || (now == 0 && Clock::now() - begun > std::chrono::seconds(10))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

void BM_Game(benchmark::State& state, const std::string& game, const fs::path& cache) {
    auto config = fs::temp_directory_path() / ("kes-cpu-bench-" + std::to_string(getpid()));
    fs::create_directories(config / "ovista");
    // The rules were shown before and the window keeps its own size: the game starts on its title,
    // 1:1.
    std::ofstream(config / "ovista" / "Kelvara_Energy_Saver")
        << "\"hasDisplayedInstructions\"=dword:00000001\n\"scale\"=dword:00000001\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    xcb_connection_t* c = xcb_connect(displayName.c_str(), nullptr);
    for (int i = 0; i < 50 && xcb_connection_has_error(c); ++i) {
        xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c = xcb_connect(displayName.c_str(), nullptr);
    }
    if (xcb_connection_has_error(c)) {
        state.SkipWithError("no X connection");
        return;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    warmCache(game, cache);
    for (auto _ : state) {
        auto start = Clock::now();
        pid_t pid = spawn(game + " >/dev/null 2>&1");
        double firstFrame = waitForFirstFrame(c, start);
        double startupCpu = processCpu(pid);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["startup_cpu_ms"] = 1000 * startupCpu;

        std::this_thread::sleep_for(std::chrono::seconds(1));
        sampleThreads(pid, "title", state);
        cover(c, true);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sampleThreads(pid, "covered", state);
        cover(c, false);
        key("space");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sampleThreads(pid, "play", state);
        state.counters["rss_play_mb"] = residentMb(pid);
        key("F11");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        sampleThreads(pid, "full", state);
        state.counters["rss_full_mb"] = residentMb(pid);

        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(c);
    fs::remove_all(config);
}

}  // namespace

int main(int argc, char** argv) {
    int display = 131;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
           fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
        ++display;
    displayName = ":" + std::to_string(display);
    pid_t xvfb =
        spawn("Xvfb " + displayName + " -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1");
    setenv("DISPLAY", displayName.c_str(), 1);
    for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::string games = std::getenv("KES_BENCH_GAMES") ? std::getenv("KES_BENCH_GAMES") : "";
    if (games.empty()) games = std::string("game=") + KES_GAME_PATH;
    // Kept across repetitions: each build renders its song once.
    const fs::path cacheRoot =
        fs::temp_directory_path() / ("kes-cpu-bench-cache-" + std::to_string(getpid()));
    std::istringstream list(games);
    for (std::string entry; std::getline(list, entry, ':');) {
        auto eq = entry.find('=');
        std::string label = eq == std::string::npos ? entry : entry.substr(0, eq);
        std::string path = eq == std::string::npos ? entry : entry.substr(eq + 1);
        benchmark::RegisterBenchmark(("BM_Game/" + label).c_str(), BM_Game, path, cacheRoot / label)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(cacheRoot);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 0;
}
