// One installation and one run of the program on it, over fakes: the rig of the main loop tests.
#pragma once

#include <memory>

#include "audio/sound_system.h"
#include "game/game.h"
#include "game/game_controller.h"
#include "online/online_services.h"
#include "platform/fake/fake_display.h"
#include "platform/fake/fake_timer.h"
#include "platform/fake/fake_window.h"
#include "platform/fake/fixed_system_info.h"
#include "platform/fake/memory_picture_files.h"
#include "platform/fake/memory_resources.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_http_client.h"
#include "platform/fake/scripted_keys.h"
#include "platform/fake/silent_audio.h"
#include "platform/zlib/zlib_compressor.h"
#include "scene/number_display.h"
#include "shell/app_window.h"
#include "shell/main_loop.h"
#include "text/text_table.h"

using platform::fake::ScriptedDialog;
using shell::MainLoop;

namespace shelltest {

// Gives the main loop tests a machine with lasting settings and a run of the program on it.
// Machine reads and writes integers under one settings key of an in-memory store. ProgramRun owns
// the fakes, joins them with the sound system, text table, online services and zlib compressor,
// and passes the lot to a MainLoop through ShellPlatform. The loop and the online services share
// the machine's store, so a later run on the same Machine starts from what an earlier one left
// there.
constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";

// One installation: the store outlives the runs made with it.
struct Machine {
    platform::fake::MemoryStore store;

    // Yields -12345 when the value is missing or is not four bytes long, so a test must not store
    // that number itself.
    std::int32_t readInt(const char* name) {
        auto v = store.read(settingsKey, name);
        if (!v || v->data.size() != 4) return -12345;
        // Low byte first: 2, 1, 0, 0 gives 258. The top byte is widened to unsigned before its
        // shift, as a promoted int would be shifted into its sign bit from 128 up.
        return static_cast<std::int32_t>(v->data[0] | v->data[1] << 8 | v->data[2] << 16 |
                                         static_cast<std::uint32_t>(v->data[3]) << 24);
    }
    // Writes the layout readInt expects. Going through unsigned keeps negative numbers whole: -1
    // becomes four bytes of 255.
    void writeInt(const char* name, std::int32_t value) {
        auto u = static_cast<std::uint32_t>(value);
        store.write(settingsKey, name,
                    {platform::ValueType::Number32,
                     {std::uint8_t(u), std::uint8_t(u >> 8), std::uint8_t(u >> 16), std::uint8_t(u >> 24)}});
    }
};

// One run of the program on that machine.
struct ProgramRun {
    // The loop is made in the body, after the members it is handed have been constructed.
    explicit ProgramRun(Machine& m, shell::StartOptions options = {}) : machine(m) {
        loop = std::make_unique<MainLoop>(
            shell::ShellPlatform{machine.store, window, display, keys, dialogs, timer, resources, soundSystem,
                                 midi, texts, online, &pictures, &zlib},
            std::move(options));
    }
    // Ends the loop while the fakes it was given still exist.
    ~ProgramRun() { loop.reset(); }

    game::GameController& controller() { return *loop->controller(); }
    platform::fake::FakeMenu& menu() { return *window.fakeMenu(); }

    // Held by reference, so the Machine must outlive the run.
    Machine& machine;
    platform::fake::FakeWindow window;
    platform::fake::FakeDisplay display;
    platform::fake::ScriptedKeys keys;
    platform::fake::ScriptedDialogs dialogs;
    platform::fake::FakeTimer timer{1000};
    platform::fake::MemoryResources resources;
    platform::fake::SilentSoundOutput soundOutput;
    audio::SoundSystem soundSystem{soundOutput};
    platform::fake::SilentMidiOutput midi;
    text::TextTable texts;
    platform::fake::ScriptedHttpClient http;
    platform::fake::RecordingBrowser browser;
    platform::fake::FixedSystemInfo system;
    platform::fake::MemoryPictureFiles pictures;
    platform::zlib::ZlibCompressor zlib;
    // Built from members declared above it; moving it before them would hand it objects not yet
    // constructed.
    online::OnlineServices online{{http, browser, system, machine.store, dialogs},
                                  texts,
                                  online::Endpoints{"score.example", "web.example", "go.example"},
                                  protocol::ScrambleKey{1, 2, 3, 4, 5, 6, 7, 8}};
    std::unique_ptr<MainLoop> loop;
};

inline void pressOk(ScriptedDialog& d) { d.press(1); }

}  // namespace shelltest
