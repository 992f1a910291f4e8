// A frame buffer in plain memory: for tests and the headless simulator.
#pragma once

#include "scene/frame_buffer.h"

namespace scene {

class MemoryFrameBuffer : public FrameBuffer {
public:
    // Owned pixels of the play area's size (332 x 440), all 0.
    MemoryFrameBuffer();
    MemoryFrameBuffer(int width, int height);

    void setPalette(const Palette* palette) override {
        requested_ = palette;
        ++paletteRequests_;
    }

    const Palette* requestedPalette() const { return requested_; }
    int paletteRequests() const { return paletteRequests_; }

private:
    const Palette* requested_ = nullptr;
    int paletteRequests_ = 0;
};

}  // namespace scene
