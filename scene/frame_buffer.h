// The window's frame buffer: the Image the scene draws a frame into, and the palette it asks for.
#pragma once

#include "scene/image.h"

namespace scene {

class Palette;

// Implemented by the window (shell/platform) and by MemoryFrameBuffer. Its pixels may be replaced
// at a presentation: hold no pointer into them across one. Main thread only.
class FrameBuffer : public Image {
public:
    ~FrameBuffer() override = default;

    // Called by the game when its state changes (or by the window itself). The palette is not
    // owned and must outlive its use; it takes effect at the next presentation. Null keeps the
    // window's own palette.
    virtual void setPalette(const Palette* palette) = 0;

protected:
    using Image::Image;
};

}  // namespace scene
