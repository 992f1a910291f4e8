// The sound system: owns nothing but the choice between the device and the one-voice player.
#include "audio/sound_system.h"

#include <cstdio>
#include <cstdlib>

namespace audio {

namespace {

void printAndExit(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::exit(0);
}

}  // namespace

SoundSystem::SoundSystem(platform::SoundOutput& output) : output_(output), fatal_(printAndExit) {}

void SoundSystem::initialise() {
    initialised_ = true;
    available_ = false;
    available_ = output_.createDevice();
}

void SoundSystem::setFatalErrorHandler(FatalErrorHandler handler) {
    fatal_ = handler ? std::move(handler) : FatalErrorHandler(printAndExit);
}

void SoundSystem::reportFatalError(const std::string& text, const std::string& caption) {
    fatal_(text, caption);
}

}  // namespace audio
