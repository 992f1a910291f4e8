// Number displays: digits with leading zeros and alignment, or a row of icons.
#include "scene/number_display.h"

#include <string>

#include "scene/image.h"
#include "scene/image_set.h"

namespace scene {

// Shows the counter's value on the target, either as a row of copies of one icon or as digit
// images. The constructor used settles the mode for good. draw() reads the value afresh on each
// call, works out the left corner from the alignment and steps rightwards; digits are picked by
// moving the selection of the image set.
NumberDisplay::NumberDisplay() = default;

NumberDisplay::NumberDisplay(ImageSet* digits, Image* target, bool* tamperFlag)
    : Counter(tamperFlag), digits_(digits) {
    setTarget(target);
}

NumberDisplay::NumberDisplay(Image* icon, int iconLimit, Image* target, bool* tamperFlag)
    : Counter(tamperFlag), maxIcons(iconLimit), spacing(3), iconMode_(true), icon_(icon) {
    setTarget(target);
}

void NumberDisplay::draw() {
    Image* to = target();
    if (!to) return;
    const std::int32_t value = get();
    if (iconMode_) {
        if (!icon_) return;
        // With maxIcons 5 a value of 7 gives 5 icons, and a negative value gives none.
        const int n = value < 0 ? 0 : (value > maxIcons ? maxIcons : value);
        if (n <= 0) return;
        const int step = icon_->width() + spacing;
        int x0 = x();
        if (alignment == centred)
            x0 = x() - (step * n) / 2;
        else if (alignment == endsAtX)
            x0 = x() - step * n;
        for (int i = 0; i < n; ++i) to->blit(*icon_, x0 + i * step, y());
        return;
    }
    if (!digits_ || digits_->count() == 0) return;
    std::string text = std::to_string(value < 0 ? 0 : value);
    const int wanted = minDigits > 9 ? 9 : minDigits;
    // A value of 7 with minDigits 3 becomes "007"; 1234 stays as it is, since digits are never cut
    // off.
    if (minDigits != 0 && static_cast<int>(text.size()) < wanted)
        text.insert(0, static_cast<std::size_t>(wanted) - text.size(), '0');
    const int keep = digits_->currentIndex();
    // Digit 0 sets the step for the whole number, so the digit images must share one width.
    const int step = digits_->get(0)->width() + spacing;
    digits_->select(keep);
    const int length = static_cast<int>(text.size());
    int x0 = x();
    if (alignment == centred)
        x0 = x() - (length * step) / 2;
    else if (alignment == endsAtX)
        x0 = x() - length * step;
    for (char d : text) {
        digits_->select(d - '0');
        to->blit(*digits_->current(), x0, y());
        x0 += step;
    }
}

}  // namespace scene
