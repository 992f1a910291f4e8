// The one sound device shared by all sound effects; re-created by every new game.
#pragma once

#include <functional>
#include <string>

#include "platform/sound_output.h"

namespace audio {

class SoundSystem {
public:
    // Shows `text` in a message box with `caption` and ends the program with exit code 0. The app
    // sets one that uses its dialog host; it must not return, but if it does the caller carries on
    // silently.
    using FatalErrorHandler = std::function<void(const std::string& text, const std::string& caption)>;

    explicit SoundSystem(platform::SoundOutput& output);
    virtual ~SoundSystem() = default;

    // Called by every new game on the main thread, before its effects load. Releases the previous
    // device (and every buffer made from it, cutting what still sounds), then makes a new one.
    void initialise();
    // The multi-buffer device was made at the last initialise; otherwise effects use the
    // one-voice player.
    bool isAvailable() const { return available_; }
    bool isInitialised() const { return initialised_; }
    platform::SoundOutput& output() { return output_; }

    // Replaces the handler; an empty one restores the default, which prints to standard error
    // and exits with 0.
    void setFatalErrorHandler(FatalErrorHandler handler);
    void reportFatalError(const std::string& text, const std::string& caption);

private:
    platform::SoundOutput& output_;
    FatalErrorHandler fatal_;
    bool initialised_ = false;
    bool available_ = false;
};

}  // namespace audio
