// platform::Compressor over bytes the browser has already inflated: the page hands a recording's
// compressed payload to DecompressionStream (which is asynchronous), then gives the engine both.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/compression.h"

namespace platform::web {

class InflatedInput : public platform::Compressor {
public:
    // `inflated`: what the browser made of the payload; nullopt when it refused it as damaged.
    explicit InflatedInput(std::optional<std::vector<std::uint8_t>> inflated)
        : inflated_(std::move(inflated)) {}

    // The viewer only reads recordings.
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t>) override { return {}; }

    std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t>,
                                                        std::size_t expectedSize) override {
        if (!inflated_ || inflated_->size() != expectedSize) return std::nullopt;
        return inflated_;
    }

private:
    std::optional<std::vector<std::uint8_t>> inflated_;
};

}  // namespace platform::web
