// The program-wide context of the scene engine: the one place that holds what every part of the
// game reaches (frame buffer, tamper flag, timer, resources). app/ fills it; tests set and reset it.
#pragma once

namespace platform {
class Timer;
class ResourceSource;
}  // namespace platform

namespace scene {

class FrameBuffer;

struct Runtime {
    // The window's frame-buffer image; null until the window exists. Scene elements created
    // afterwards draw into it by default.
    FrameBuffer* screen = nullptr;

    // Raised when a Counter finds its stored form inconsistent; cleared by every new game and
    // sent with a registered score.
    bool tampered = false;

    // The millisecond timer of clocks and play time, and the program's own resources. Set by
    // app/ (or a test) before any clock or resource blob is used.
    platform::Timer* timer = nullptr;
    const platform::ResourceSource* resources = nullptr;
};

// The one runtime context. Main thread only.
Runtime& runtime();

}  // namespace scene
