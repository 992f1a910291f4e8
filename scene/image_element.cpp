// Image elements: one frame of an image set at the element's position.
#include "scene/image_element.h"

#include "scene/image.h"
#include "scene/image_set.h"

namespace scene {

ImageElement::ImageElement(ImageSet* frames, Image* target) : SceneElement(target), frames_(frames) {
    selectFrame(0);
    setPosition(100, 100, 100);
}

void ImageElement::selectFrame(int index) {
    if (!frames_) return;
    frames_->select(index);
    frame_ = frames_->current();
    if (frame_) {
        hotSpotX_ = frame_->hotSpotX();
        hotSpotY_ = frame_->hotSpotY();
    }
}

void ImageElement::draw() {
    if (!visible_ || dead() || !frame_ || !target()) return;
    target()->blit(*frame_, x() - hotSpotX_, y() - hotSpotY_);
}

}  // namespace scene
