// Writers of the binary formats the game carries, and of the PNG previews the artist looks at.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "canvas.h"
#include "palette.h"

namespace resgen {

using Bytes = std::vector<std::uint8_t>;

// One run-length image resource holding the images in order; empty when an image cannot be encoded.
Bytes imageResource(const std::vector<Canvas>& images);

// A 1 x 1, 8-bit bitmap whose colour table is the palette.
Bytes paletteBitmap(const Palette& palette);

// A RIFF WAVE file of mono PCM samples at 11025 Hz; bits is 8 or 16, samples in -1..1.
Bytes waveFile(const std::vector<float>& samples, int bits, int rate = 11025);

// Indexed PNG of the canvas with the palette; 253 becomes fully transparent.
bool writeIndexedPng(const std::string& path, const Canvas& canvas, const Palette& palette, int scale = 1);
// RGBA PNG from 8-bit RGBA pixels, rows top first.
bool writeRgbaPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// The same PNG as bytes (deterministic: libpng writes no time stamp unless asked).
Bytes rgbaPngBytes(int width, int height, const std::vector<std::uint8_t>& rgba);

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool readTextFile(const std::string& path, std::string& out);

}  // namespace resgen
