// A Browser that records the addresses it was asked to open and can pretend none is installed.
#pragma once

#include <string>
#include <vector>

#include "platform/browser.h"

namespace platform::fake {

class RecordingBrowser : public Browser {
public:
    bool open(std::string_view address) override {
        opened.emplace_back(address);
        return available;
    }

    bool available = true;
    std::vector<std::string> opened;  // every request, also the failed ones
};

}  // namespace platform::fake
