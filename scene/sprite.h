// An image element that moves by a constant velocity, animates a range of frames and can blink.
#pragma once

#include "scene/image_element.h"

namespace scene {

class Sprite : public ImageElement {
public:
    // As ImageElement; frame range 0 ... count - 1 at frame 0, not animating, not blinking,
    // blink period 1 + 1, velocity 0.
    Sprite(ImageSet* frames, Image* target);

    // moveBy(velocity).
    void move() override;
    // Advances the animation when animating, then the blink cycle when blinking.
    void update() override;
    // Sprites do not age: they leave only when marked dead.
    void expire() override {}

    // Keeps the animation's phase when the range changes length-preservingly; the same range
    // again changes nothing.
    void setFrameRange(int first, int last);
    void setFrameDelay(int ticks) { frameDelay_ = ticks; }
    void setAnimating(bool animating) { animating_ = animating; }
    // blinkOn := blinkOff := ticks; counter 0.
    void setBlinkPeriod(int ticks);
    // Switching blinking off makes the sprite visible.
    void setBlinking(bool blinking);

    float velocityX() const { return velocityX_; }
    float velocityY() const { return velocityY_; }
    float velocityZ() const { return velocityZ_; }
    void setVelocityX(float v) { velocityX_ = v; }
    void setVelocityY(float v) { velocityY_ = v; }
    void setVelocityZ(float v) { velocityZ_ = v; }
    void setVelocity(float x, float y, float z) {
        velocityX_ = x;
        velocityY_ = y;
        velocityZ_ = z;
    }

    bool animating() const { return animating_; }
    int frameDelay() const { return frameDelay_; }
    int frameTimer() const { return frameTimer_; }
    int currentFrame() const { return currentFrame_; }
    int firstFrame() const { return firstFrame_; }
    int lastFrame() const { return lastFrame_; }
    bool blinking() const { return blinking_; }
    int blinkOn() const { return blinkOn_; }
    int blinkOff() const { return blinkOff_; }
    int blinkCounter() const { return blinkCounter_; }

private:
    float velocityX_ = 0, velocityY_ = 0, velocityZ_ = 0;
    bool animating_ = false;
    int frameDelay_ = 0;
    int frameTimer_ = 0;
    int currentFrame_ = 0;
    int firstFrame_ = 0;
    int lastFrame_ = 0;
    bool blinking_ = false;
    int blinkOn_ = 1;
    int blinkOff_ = 1;
    int blinkCounter_ = 0;
};

}  // namespace scene
