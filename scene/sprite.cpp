// Sprites: velocity, frame animation and blinking, one step per tick.
#include "scene/sprite.h"

#include "scene/image_set.h"

namespace scene {

// Steps a sprite by one tick at a time: move adds the velocity to the position, and update runs
// two independent counters, one for frames and one for visibility. Frames loop from firstFrame_ to
// lastFrame_, at first the whole set. A null set gives a last frame of -1.
Sprite::Sprite(ImageSet* frames, Image* target) : ImageElement(frames, target) {
    firstFrame_ = 0;
    lastFrame_ = frames ? frames->count() - 1 : -1;
    currentFrame_ = 0;
    selectFrame(0);
}

void Sprite::move() { moveBy(velocityX_, velocityY_, velocityZ_); }

void Sprite::update() {
    if (animating_) {
        ++frameTimer_;
        // The timer must exceed the delay: 0 changes the frame every tick, 2 every third tick.
        if (frameTimer_ > frameDelay_) {
            frameTimer_ = 0;
            ++currentFrame_;
            if (currentFrame_ > lastFrame_) currentFrame_ = firstFrame_;
            selectFrame(currentFrame_);
        }
    }
    if (blinking_) {
        ++blinkCounter_;
        if (blinkCounter_ >= blinkOn_ + blinkOff_) blinkCounter_ = 0;
        setVisible(blinkCounter_ < blinkOn_);
    }
}

void Sprite::setFrameRange(int first, int last) {
    if (first == firstFrame_ && last == lastFrame_) return;
    const int offset = currentFrame_ - firstFrame_;
    firstFrame_ = first;
    lastFrame_ = last;
    // At frame 2 of 0 to 3, a change to 4 to 7 gives frame 6; a change to 4 to 5 is too short for
    // offset 2 and restarts at 4.
    currentFrame_ = offset > last - first ? first : first + offset;
    selectFrame(currentFrame_);
}

void Sprite::setBlinkPeriod(int ticks) {
    blinkOn_ = blinkOff_ = ticks;
    blinkCounter_ = 0;
}

void Sprite::setBlinking(bool blinking) {
    blinking_ = blinking;
    if (!blinking) setVisible(true);
}

}  // namespace scene
