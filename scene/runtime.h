// The program-wide context of the scene engine: the one place that holds what the design makes
// reachable from everywhere. app/ fills it; tests set and reset it.
#pragma once

namespace scene {

class FrameBuffer;

struct Runtime {
    // The window's frame-buffer image; null until the window exists. Scene elements created
    // afterwards draw into it by default.
    FrameBuffer* screen = nullptr;

    // Raised when a Counter finds its stored form inconsistent; cleared by every new game and
    // sent with a registered score.
    bool tampered = false;
};

// The one runtime context. Main thread only.
Runtime& runtime();

}  // namespace scene
