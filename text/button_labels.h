// The seam through which the Relabeller relabels the push buttons beside the play area.
#pragma once

#include <string>
#include <string_view>

namespace text {

// The buttons in bar order, top to bottom. Implemented by the shell's button bar; the Relabeller
// holds a reference and never owns it. Main (window) thread only.
class ButtonLabels {
public:
    virtual ~ButtonLabels() = default;

    // The number of buttons, the blank filler included.
    virtual int count() const = 0;

    // The caption of button `i` (0 <= i < count()) as it is stored: a bracketed key until the
    // Relabeller relabels it. Windows-1252 bytes; a multi-line caption keeps its line feed.
    virtual std::string caption(int i) const = 0;

    // Gives button `i` a new caption and updates it on screen at once when its window exists. The
    // button applies its own length rule (too long a caption shows a fixed warning text).
    virtual void setCaption(int i, std::string_view text) = 0;
};

}  // namespace text
