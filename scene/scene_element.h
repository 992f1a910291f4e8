// The base of everything the game updates or draws once per tick.
#pragma once

#include <cstdint>

namespace scene {

class Image;

// Created by its owner on the heap; once added to an element list it belongs to the lists, and the
// list that drops the last reference deletes it. Never destroy an element that is in a list.
// Main thread only.
class SceneElement {
public:
    // Not dead, lifetime 4294967295 (never expires), age 0, refCount 0. `target` is the image the
    // element draws onto (normally the frame buffer; not owned, must outlive the element); null
    // never draws. The position is left at 0 for the owner to set.
    explicit SceneElement(Image* target = nullptr);
    virtual ~SceneElement() = default;
    SceneElement(const SceneElement&) = delete;
    SceneElement& operator=(const SceneElement&) = delete;

    // The four phases, called by the element lists each tick: move, then update on the same
    // element, then (after all elements moved and updated) expire, and draw once per drawn frame.
    virtual void move() {}
    virtual void update() {}
    // age := age + 1 (stopping at 4294967294); dead := true once age > lifetime.
    virtual void expire();
    virtual void draw() {}

    // Each recomputes the integer position by truncation toward zero.
    void setPosition(float x, float y, float z);
    void setPositionXY(float x, float y);
    void moveBy(float dx, float dy);
    void moveBy(float dx, float dy, float dz);

    float posX() const { return posX_; }
    float posY() const { return posY_; }
    float posZ() const { return posZ_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int z() const { return z_; }

    bool dead() const { return dead_; }
    void setDead(bool dead) { dead_ = dead; }
    std::uint32_t lifetime() const { return lifetime_; }
    void setLifetime(std::uint32_t ticks) { lifetime_ = ticks; }
    std::uint32_t age() const { return age_; }

    // The image the element draws onto; null never draws.
    Image* target() const { return target_; }
    int refCount() const { return refCount_; }

    static constexpr std::uint32_t neverExpires = 0xFFFFFFFFu;
    static constexpr std::uint32_t maxAge = 0xFFFFFFFEu;

protected:
    void setTarget(Image* target) { target_ = target; }

private:
    friend class ElementList;

    bool dead_ = false;
    float posX_ = 0, posY_ = 0, posZ_ = 0;
    int x_ = 0, y_ = 0, z_ = 0;
    std::uint32_t lifetime_ = neverExpires;
    std::uint32_t age_ = 0;
    Image* target_ = nullptr;
    int refCount_ = 0;
};

}  // namespace scene
