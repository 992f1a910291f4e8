// The encoder of the "vmq/rle" format: turns 8-bit images into one image resource for the game.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scene::rle {

struct SourceImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;  // width x height bytes, row-major, top row first
};

struct Encoded {
    std::vector<std::uint8_t> bytes;  // the whole resource; empty on failure
    std::string error;                // why it failed; empty on success
    bool ok() const { return error.empty(); }
};

// Encodes the images, in order, into one resource. Every record gets a marker that occurs nowhere
// among its pixels (the lowest unused byte value), runs only for four or more equal neighbouring
// pixels, no run above 255 and none past the last pixel, so the output keeps every property the
// game's readers may assume. Deterministic: the same images give the same bytes.
// Fails (with a reason) for more than 65535 images, a side above 65535 or below 0, a pixel span
// of the wrong size, or an image that uses all 256 byte values (no free marker).
Encoded encode(std::span<const SourceImage> images);

// The run codes of one record, marker first: the part `decode` reads back.
std::vector<std::uint8_t> encodeRuns(std::span<const std::uint8_t> pixels, std::uint8_t marker);

}  // namespace scene::rle
