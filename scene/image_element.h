// A scene element that shows one image of an ImageSet, its hot-spot on the element's position.
#pragma once

#include "scene/scene_element.h"

namespace scene {

class Image;
class ImageSet;

class ImageElement : public SceneElement {
public:
    // `frames` is not owned and must outlive the element (image sets live for the whole run); it
    // may be null, then nothing is shown. Draws onto `target` (see SceneElement). Selects frame 0;
    // position (100, 100, 100); visible.
    ImageElement(ImageSet* frames, Image* target);

    // Nothing without frames; otherwise selects `index` on the set (outside the set: image 0) and
    // takes that image and its hot-spot.
    void selectFrame(int index);

    // When visible and not dead: blit of the frame onto the target at (x - hotSpotX, y - hotSpotY).
    void draw() override;

    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    Image* frame() const { return frame_; }
    ImageSet* frames() const { return frames_; }
    int hotSpotX() const { return hotSpotX_; }
    int hotSpotY() const { return hotSpotY_; }

private:
    bool visible_ = true;
    Image* frame_ = nullptr;
    ImageSet* frames_ = nullptr;
    int hotSpotX_ = 0;
    int hotSpotY_ = 0;
};

}  // namespace scene
