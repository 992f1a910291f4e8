// The entry point: builds the real platform (Qt window, files, sound, internet) and runs the game.
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sound_system.h"
#include "build_config.h"
#include "online/online_services.h"
#include "platform/curl/curl_http_client.h"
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
#include "resources/embedded.h"
#include "shell/main_loop.h"
#include "text/text_table.h"

namespace {

constexpr const char* kProgram = "kelvara-energy-saver";

void printHelp() {
    std::printf(
        "Usage: %s [--help] [--version]\n"
        "\n"
        "Kelvara Energy Saver: guide Lumo through the house and switch off the lights that\n"
        "the tenants leave on.\n"
        "\n"
        "Keys: arrows move, Space switches a light off, Return answers, F1 starts a new game,\n"
        "F11 or Alt+Enter switches full screen on and off.\n"
        "\n"
        "Settings are kept in $XDG_CONFIG_HOME/ovista/Kelvara_Energy_Saver\n"
        "(default ~/.config/ovista/Kelvara_Energy_Saver).\n"
        "\n"
        "  --help     show this text and exit\n"
        "  --version  show the version and exit\n",
        kProgram);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", kProgram, buildconfig::version);
            return 0;
        }
        std::fprintf(stderr, "%s: unknown option '%s' (try --help)\n", kProgram, argv[i]);
        return 2;
    }

    std::string why;
    if (!platform::qt::displayAvailable(why)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(kProgram);
    QApplication::setApplicationVersion(buildconfig::version);
    QGuiApplication::setDesktopFileName(kProgram);

    // The game asks for a high priority; without the rights for it the request is simply refused.
    ::setpriority(PRIO_PROCESS, 0, -5);

    platform::posix::SteadyTimer timer;
    const platform::ResourceSource& resources = resources::embedded();

    platform::posix::FileStore store(platform::posix::FileStore::defaultRoot());
    platform::qt::MainWindow window;
    platform::qt::DisplayModes display(window);
    platform::qt::KeyLatch keys;
    keys.setMainWindow(&window);
    platform::qt::DialogHost dialogs(&window);

    platform::sdl::AudioBackend audioBackend;
    audio::SoundSystem soundSystem(audioBackend.soundOutput());
    // A sound effect the device cannot take ends the game, with the box saying so.
    soundSystem.setFatalErrorHandler([&dialogs](const std::string& text, const std::string& caption) {
        platform::qt::endWithMessage(dialogs, text, caption);
    });
    // A second signal while the first is being handled ends the program the hard way.
    int signalsSeen = 0;
    platform::qt::QuitSignals quitSignals([&] {
        if (++signalsSeen > 1) std::_Exit(130);
        // Open dialogs end first (as if left without an answer), so the main loop gets to quit.
        for (int i = 0; i < 8; ++i)
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(-1);
        if (QMainWindow* w = window.widget()) w->close();
    });

    text::TextTable texts;
    const online::Endpoints endpoints = online::Endpoints::configured();
    platform::curl::CurlOptions curlOptions;
    curlOptions.caFile = endpoints.caFile;
    platform::curl::CurlHttpClient http(curlOptions);
    platform::posix::PosixBrowser browser;
    platform::posix::PosixSystemInfo system;
    online::OnlinePlatform onlinePlatform{http, browser, system, store, dialogs};
    online::OnlineServices online(onlinePlatform, texts, endpoints, buildconfig::scrambleKey);

    shell::ShellPlatform platform{store,  window,    display,       keys,
                                  dialogs, timer,    resources,     soundSystem,
                                  audioBackend.midiOutput(), texts, online};
    int status;
    {
        shell::MainLoop loop(platform);
        status = loop.run();
        if (status != 0) std::fprintf(stderr, "%s: the window could not be created\n", kProgram);
    }
    return status;
}
