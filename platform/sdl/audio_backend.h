// The real sound: one SDL audio device carrying the effects (SDL2_mixer) and the song (FluidSynth).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/midi_output.h"
#include "platform/sdl/soundfont_subset.h"
#include "platform/sound_output.h"

namespace platform::sdl {

class AudioBackend {
public:
    // FluidSynth's own default is 0.2. The song peaks near 0.34 of full scale at this gain and the
    // effects are made to peak at 0.55 at most, so one effect over the loudest bar does not clip.
    static constexpr double musicGain = 0.3;

    struct Options {
        // The General MIDI soundfont; empty: $KES_SOUNDFONT, then the usual Debian places.
        std::string soundfont;
        // Only these of the soundfont's presets are loaded (presetsSelectedBy the song), which
        // leaves out the samples of the rest; empty loads every preset.
        std::vector<SoundfontPreset> presets;
        // Asked for; a device with a rate of its own runs at that (sampleRate() says which).
        int sampleRate = 44100;
        // 23 ms at 44.1 kHz: an effect starts within that of its play, and the audio thread
        // wakes half as often as with 512.
        int callbackFrames = 1024;
        // False makes the effects use the one-voice player, as without a multi-buffer device.
        bool multiBufferDevice = true;
        // The song the game plays and a folder to keep a recording of it in. The first run
        // renders it there on a thread of its own at the lowest priority; from then on the song
        // plays from the recording, and the soundfont is not even loaded unless another song
        // is played. Either empty: the song is always synthesised as it plays.
        std::string recordingDir;
        std::uint32_t songDivision = 0;
        std::vector<platform::MidiStreamEvent> songEvents;
        // How long that first run waits before rendering, to stay clear of the game's start.
        std::chrono::milliseconds recordingDelay{5000};
    };

    // Made once by the app on the main thread, before the game. Opens the audio device and loads
    // the soundfont. Never fails loudly: without a device both outputs are silent but working,
    // without a soundfont the MIDI stream refuses to open (the song stays off).
    AudioBackend();
    explicit AudioBackend(const Options& options);
    // Closes the device. Everything made through the outputs must be gone by then.
    ~AudioBackend();
    // Closes the device now, as the destructor would; framesMixed() then stays at every frame the
    // device wrote from its first callback on. Only the destructor may follow.
    void close();
    AudioBackend(const AudioBackend&) = delete;
    AudioBackend& operator=(const AudioBackend&) = delete;

    platform::SoundOutput& soundOutput();
    platform::MidiOutput& midiOutput();

    bool hasDevice() const;
    // The song can sound: the soundfont loaded, or a recording of the song found.
    bool hasMusic() const;
    // The soundfont is loaded (it is not while the song plays from its recording).
    bool synthLoaded() const;
    // Waits up to `timeout` for a recording that this run is rendering; true once it is written.
    bool waitForRecording(std::chrono::milliseconds timeout) const;
    // Frames the device has mixed so far; read on any thread (tests line up the output with it).
    std::uint64_t framesMixed() const;
    // The rate the device mixes at, which the song and the effects are made for.
    int sampleRate() const;
    int callbackFrames() const;

    // $KES_SOUNDFONT if it names a readable file, else the first readable of
    // /usr/share/sounds/sf2/default-GM.sf2, TimGM6mb.sf2, FluidR3_GM.sf2,
    // /usr/share/soundfonts/default.sf2, /usr/share/sounds/sf3/default-GM.sf3.
    static std::optional<std::string> findSoundfont();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
