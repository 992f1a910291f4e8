// Scene elements: positions and ageing.
#include "scene/scene_element.h"

namespace scene {

SceneElement::SceneElement(Image* target) : target_(target) {}

void SceneElement::expire() {
    if (age_ < maxAge) ++age_;
    if (age_ > lifetime_) dead_ = true;
}

// Float to int conversion truncates toward zero, as positions are meant to. Positions far outside the
// int range would be undefined behaviour, so they are held at its ends.
static int truncated(float v) {
    if (!(v > -2147483648.0f)) return v != v ? 0 : -2147483647 - 1;
    if (!(v < 2147483648.0f)) return 2147483647;
    return static_cast<int>(v);
}

void SceneElement::setPosition(float x, float y, float z) {
    posX_ = x;
    posY_ = y;
    posZ_ = z;
    x_ = truncated(x);
    y_ = truncated(y);
    z_ = truncated(z);
}

void SceneElement::setPositionXY(float x, float y) { setPosition(x, y, posZ_); }

void SceneElement::moveBy(float dx, float dy) { setPosition(posX_ + dx, posY_ + dy, posZ_); }

void SceneElement::moveBy(float dx, float dy, float dz) { setPosition(posX_ + dx, posY_ + dy, posZ_ + dz); }

}  // namespace scene
