// WAVE resources: the reader stays inside the bytes, and whatever it accepts goes through the
// mixer's conversion to the device's format on a real SDL device (the dummy driver).
#include <cstdlib>
#include <memory>

#include "audio/wave_reader.h"
#include "fuzz_check.h"
#include "platform/sdl/audio_backend.h"

namespace {

platform::sdl::AudioBackend& backend() {
    static std::unique_ptr<platform::sdl::AudioBackend> b = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::sdl::AudioBackend::Options options;
        options.soundfont = "/nonexistent";  // effects only
        return std::make_unique<platform::sdl::AudioBackend>(options);
    }();
    return *b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    auto wave = audio::readWave(bytes);
    if (!wave) return 0;
    KES_FUZZ_CHECK(wave->samples.data() >= bytes.data());
    KES_FUZZ_CHECK(wave->samples.data() + wave->samples.size() <= bytes.data() + bytes.size());
    platform::SoundOutput& out = backend().soundOutput();
    // A new device releases the buffers of the one before, as every new game does.
    if (!out.createDevice()) return 0;
    platform::SoundBuffer master = out.createBuffer(wave->format, wave->samples);
    if (master == 0) return 0;
    platform::SoundBuffer copy = out.duplicate(master);
    KES_FUZZ_CHECK(copy != 0);
    out.play(copy);
    return 0;
}
