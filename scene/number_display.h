// A counter that draws its value as digits from a digit set, or as a row of identical icons.
#pragma once

#include "scene/counter.h"

namespace scene {

class Image;
class ImageSet;

class NumberDisplay : public Counter {
public:
    static constexpr int centred = 0;
    static constexpr int startsAtX = 1;
    static constexpr int endsAtX = 2;

    // A plain counter: digit mode without digits and no target, so it never draws.
    NumberDisplay();
    // Digit mode: `digits` holds ten images, image i the digit i, all of one width; not owned.
    // Draws onto `target` (normally the frame buffer). minDigits 0, spacing 0, alignment 1.
    // The tamper flag as for Counter.
    NumberDisplay(ImageSet* digits, Image* target, bool* tamperFlag = nullptr);
    // Icon mode: at most iconLimit copies of `icon` (not owned). Spacing 3, alignment 1.
    NumberDisplay(Image* icon, int iconLimit, Image* target, bool* tamperFlag = nullptr);

    // The top-left corner of the first digit or icon at (x0, y); x0 from the alignment: centred on
    // x (0), ending at x (2), starting at x (anything else). Hot-spots are not used.
    void draw() override;

    // Leading zeros up to at least this many digits; 0 none; at most 9 is meaningful.
    int minDigits = 0;
    int maxIcons = 0;
    int spacing = 0;
    int alignment = startsAtX;

    bool iconMode() const { return iconMode_; }
    ImageSet* digits() const { return digits_; }
    Image* icon() const { return icon_; }

private:
    bool iconMode_ = false;
    ImageSet* digits_ = nullptr;
    Image* icon_ = nullptr;
};

}  // namespace scene
