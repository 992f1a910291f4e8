// The processor time the real game takes while playing, measured over 10 s under Xvfb: started
// on a fresh configuration, the rules box closed, Space pressed, then its CPU time sampled from
// /proc. Reported as the counter "cpu_percent" (share of one core).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

pid_t spawn(const std::string& command) {
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// utime + stime of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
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

void BM_PlayingCpu(benchmark::State& state) {
    int display = 131;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
    std::string d = ":" + std::to_string(display);
    auto config = std::filesystem::temp_directory_path() / ("kes-cpu-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(config);

    pid_t xvfb = spawn("Xvfb " + d + " -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    setenv("DISPLAY", d.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t game = spawn(std::string(KES_GAME_PATH) + " >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::system("xdotool key Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::system("xdotool key space");
    std::this_thread::sleep_for(std::chrono::seconds(1));

    double percent = 0;
    for (auto _ : state) {
        double before = cpuSeconds(game);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double used = cpuSeconds(game) - before;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        percent = 100.0 * used / wall;
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent"] = percent;

    kill(game, SIGTERM);
    waitpid(game, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::filesystem::remove_all(config);
}

BENCHMARK(BM_PlayingCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
