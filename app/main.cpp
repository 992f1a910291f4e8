// The entry point: builds the real platform (Qt window, files, sound, internet) and runs the game.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "app/command_line.h"
#include "audio/midi_reader.h"
#include "audio/sound_system.h"
#include "build_config.h"
#include "game/game.h"
#include "game/merged_keys.h"
#include "online/online_services.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/silent_audio.h"
#include "platform/png/picture_files.h"
#include "platform/posix/file_store.h"
#include "platform/posix/posix_browser.h"
#include "platform/posix/posix_system_info.h"
#include "platform/posix/steady_timer.h"
#include "platform/qt/dialog_host.h"
#include "platform/qt/display_check.h"
#include "platform/qt/display_modes.h"
#include "platform/qt/key_latch.h"
#include "platform/qt/main_window.h"
#include "platform/qt/quit_signals.h"
#include "platform/sdl/audio_backend.h"
#include "platform/sdl/gamepad_keys.h"
#include "platform/zlib/zlib_compressor.h"
#include "resources/embedded.h"
#include "shell/main_loop.h"
#include "text/desktop_language.h"
#include "text/text_table.h"

namespace {

// Quitting must feel instant. What a quit does (writing the play time, the game with its song's
// stream, the window, closing the sound device and the synthesiser, a cancelled registration
// winding down, the display connection) can now and then wait on the disk, the device, the
// network or a loaded machine; past this limit the process ends without it.
constexpr auto teardownLimit = std::chrono::milliseconds(150);

void endTeardownWithin(std::chrono::milliseconds limit, int status) {
    std::thread([limit, status] {
        std::this_thread::sleep_for(limit);
        std::fflush(nullptr);
        std::_Exit(status);
    }).detach();
}

constexpr const char* program = "kelvara-energy-saver";

// SIGINT and SIGTERM end the game within a second at any point of its start. Until the quit
// signals are taken up by the window's loop, nothing is kept yet, so they end the process at once,
// even inside a slow open or read. From then on the loop closes the window as for the close box,
// and an alarm ends a start still too busy to get there.
constexpr int startSignals[] = {SIGINT, SIGTERM};
struct sigaction loopSignal[2];

void endAtOnce(int signal) { ::_exit(128 + signal); }

void askTheLoopThenEnd(int signal) {
    const auto& onward = loopSignal[signal == SIGINT ? 0 : 1];
    if (onward.sa_handler != SIG_DFL && onward.sa_handler != SIG_IGN) onward.sa_handler(signal);
    ::alarm(1);
}

void onStartSignals(void (*handler)(int), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(startSignals); ++i)
        ::sigaction(startSignals[i], &action, previous ? &previous[i] : nullptr);
}

// $XDG_CACHE_HOME/kelvara-energy-saver, or ~/.cache/kelvara-energy-saver; empty without either.
std::string cacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + program;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/" + program;
    return {};
}

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
}

}  // namespace

int main(int argc, char** argv) {
    onStartSignals(endAtOnce, nullptr);
    app::CommandLine options;
    std::string error;
    if (!app::parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s (try --help)\n", program, error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::helpText(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", program, buildconfig::version);
        return 0;
    }

    std::string why;
    if (!platform::qt::displayAvailable(why)) {
        std::fprintf(stderr, "%s: %s\n", program, why.c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(program);
    QApplication::setApplicationVersion(buildconfig::version);
    QGuiApplication::setDesktopFileName(buildconfig::appId);

    // The game asks for a high priority; without the rights for it the request is simply refused.
    ::setpriority(PRIO_PROCESS, 0, -5);

    platform::posix::SteadyTimer timer;
    const platform::ResourceSource& resources = resources::embedded();

    platform::posix::FileStore store(platform::posix::FileStore::defaultRoot());
    platform::qt::MainWindow window;
    platform::qt::DisplayModes display(window);
    platform::qt::KeyLatch keyboard;
    keyboard.setMainWindow(&window);
    // Gamepads press the same keys as the keyboard.
    platform::sdl::GamepadKeys gamepads;
    game::MergedKeys keys(keyboard, gamepads);
    platform::qt::DialogHost dialogs(&window);

    // Without sound no device is opened at all; the game plays on in silence.
    std::optional<platform::sdl::AudioBackend> audioBackend;
    platform::fake::SilentSoundOutput silentSound;
    platform::fake::SilentMidiOutput silentMusic;
    if (!options.soundfont.empty() && ::access(options.soundfont.c_str(), R_OK) != 0)
        std::fprintf(stderr, "%s: cannot read the soundfont %s; the music stays off\n", program,
                     options.soundfont.c_str());
    if (!options.noSound) {
        platform::sdl::AudioBackend::Options audioOptions;
        audioOptions.soundfont = options.soundfont;
        if (auto song = resources.find(platform::ResourceType::RcData, game::songId)) {
            auto read = audio::readMidiSong(*song);
            if (auto* midi = std::get_if<audio::MidiSong>(&read)) {
                // The soundfont's other instruments would only take memory.
                audioOptions.presets = platform::sdl::presetsSelectedBy(midi->events);
                // Rendered once, the song costs next to nothing to play from then on.
                audioOptions.recordingDir = cacheDir();
                audioOptions.songDivision = midi->division;
                audioOptions.songEvents = std::move(midi->events);
            }
        }
        audioBackend.emplace(audioOptions);
    }
    platform::SoundOutput& soundOutput = audioBackend ? audioBackend->soundOutput() : silentSound;
    platform::MidiOutput& midiOutput = audioBackend ? audioBackend->midiOutput() : silentMusic;
    audio::SoundSystem soundSystem(soundOutput);
    // A sound effect the device cannot take ends the game, with the box saying so.
    soundSystem.setFatalErrorHandler([&dialogs](const std::string& text, const std::string& caption) {
        platform::qt::endWithMessage(dialogs, text, caption);
    });
    // A second signal while the first is being handled ends the program the hard way.
    int signalsSeen = 0;
    platform::qt::QuitSignals quitSignals([&] {
        if (++signalsSeen > 1) std::_Exit(130);
        window.closeOverDialogs();
    });
    if (quitSignals.installed()) {
        struct sigaction alarmEnds {};
        alarmEnds.sa_handler = endAtOnce;
        sigemptyset(&alarmEnds.sa_mask);
        ::sigaction(SIGALRM, &alarmEnds, nullptr);
        onStartSignals(askTheLoopThenEnd, loopSignal);
    }

    text::TextTable texts;
    platform::curl::CurlOptions curlOptions;
    curlOptions.caFile = online::configuredCaFile();
    platform::curl::CurlHttpClient http(curlOptions);
    platform::posix::PosixBrowser browser;
    platform::posix::PosixSystemInfo system;
    online::OnlinePlatform onlinePlatform{http, browser, system, store, dialogs};
    online::OnlineServices online(onlinePlatform, texts, online::Endpoints::configured(),
                                  buildconfig::scrambleKey);

    platform::png::PictureFiles pictures;
    platform::zlib::ZlibCompressor zlib;
    shell::ShellPlatform platform{store,       window,     display, keys,   dialogs,   timer, resources,
                                  soundSystem, midiOutput, texts,   online, &pictures, &zlib};
    shell::StartOptions start;
    start.fullScreen = options.fullScreen;
    start.scale = options.scale;
    start.language = options.language;
    start.localeLanguage = text::languageForLocale(env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
    start.programName = program;
    // The whole quit is bounded: the play time's write (whose flush may wait on a busy disk) and
    // the game's teardown (its song's stream waits for the audio callback to let go) with the rest.
    start.quitting = [] { endTeardownWithin(teardownLimit, 0); };
    // Testers: every finished game's recording, to play it again with kes-tool replay.
    if (const std::string path(env("KES_RECORDING_FILE")); !path.empty())
        start.gameRecorded = [path](const std::vector<std::uint8_t>& bytes) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out.flush())
                std::fprintf(stderr, "%s: cannot write the recording %s\n", program, path.c_str());
        };
    int status;
    {
        shell::MainLoop loop(platform, start);
        status = loop.run();
        if (status != 0) std::fprintf(stderr, "%s: the window could not be created\n", program);
    }
    endTeardownWithin(teardownLimit, status);
    return status;
}
