// The button captions of message boxes in the loaded language.
#pragma once

#include "platform/dialog_host.h"
#include "text/text_table.h"

namespace online {

inline platform::MessageTexts messageTexts(const text::TextTable& text) {
    return {text.lookup("[ok]"), text.lookup("[cancel]"), text.lookup("[yes]"), text.lookup("[no]")};
}

}  // namespace online
