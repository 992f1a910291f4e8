// The binary formats: run-length image resources, palette bitmaps, WAVE, PNG.
#include "formats.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "scene/rle_encoder.h"

namespace resgen {
namespace {

// Builds the output formats as byte vectors in memory and moves files to and from disk. Bitmap and
// WAVE headers are put together field by field with the little-endian helpers, so the order of the
// calls is the layout of the file. PNGs go through libpng, whose output is caught in a vector by
// encodePng; the two PNG writers hand that vector to writeFile only after encoding has succeeded.
void put16le(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32le(Bytes& b, unsigned long v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

// Keeps the order of the images, which are known by their index in the resource. An encoder error
// is printed to stderr, and the caller gets whatever encoded.bytes holds.
Bytes imageResource(const std::vector<Canvas>& images) {
    std::vector<scene::rle::SourceImage> in;
    for (const auto& c : images) in.push_back({c.width(), c.height(), c.pixels()});
    auto encoded = scene::rle::encode(in);
    if (!encoded.ok()) std::fprintf(stderr, "kes-resgen: %s\n", encoded.error.c_str());
    return encoded.bytes;
}

// Wraps the palette in a bitmap of a single pixel, as the colour table is what matters. The sizes
// written in the header count on exactly 256 colours.
Bytes paletteBitmap(const Palette& palette) {
    Bytes b;
    // File header, info header and colour table: 14 + 40 + 1024 = 1078. This is also where the
    // pixels start, and the four bytes of the one row make the file 1082 bytes long.
    const unsigned long headers = 14 + 40 + 256 * 4;
    b.push_back('B');
    b.push_back('M');
    put32le(b, headers + 4);
    put32le(b, 0);
    put32le(b, headers);
    put32le(b, 40);
    put32le(b, 1);  // width
    put32le(b, 1);  // height
    put16le(b, 1);
    put16le(b, 8);
    put32le(b, 0);  // no compression
    put32le(b, 4);  // one row padded to four bytes
    put32le(b, 2835);
    put32le(b, 2835);
    put32le(b, 256);
    put32le(b, 256);
    for (const auto& c : palette.colours()) {
        // A bitmap's colour table stores blue first and a zero as the fourth byte.
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    // The pixel, of index 0, and three bytes of padding.
    for (int i = 0; i < 4; ++i) b.push_back(0);
    return b;
}

Bytes waveFile(const std::vector<float>& samples, int bits, int rate) {
    const unsigned bytesPer = static_cast<unsigned>(bits) / 8;  // bits is 8 or 16
    const unsigned long dataBytes = samples.size() * bytesPer;
    Bytes b;
    putTag(b, "RIFF");
    // Counts what follows this field: the WAVE tag, the two chunks with their 8-byte heads, and
    // the padding byte if there is one. Three 8-bit samples give 4 + 8 + 16 + 8 + 3 + 1 = 40, in a
    // file of 48 bytes.
    put32le(b, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32le(b, 16);
    put16le(b, 1);  // PCM
    put16le(b, 1);  // mono
    put32le(b, static_cast<unsigned long>(rate));
    put32le(b, static_cast<unsigned long>(rate) * bytesPer);
    put16le(b, bytesPer);
    put16le(b, static_cast<unsigned>(bits));
    putTag(b, "data");
    put32le(b, dataBytes);
    for (float s : samples) {
        // Clamped before scaling, since a sample beyond the range would wrap round in the narrow
        // integer and be heard as a crack.
        float v = std::fmax(-1.0f, std::fmin(1.0f, s));
        if (bits == 8) {
            // 8-bit WAVE samples are unsigned with silence at 128: -1 becomes 1 and +1 becomes
            // 255.
            b.push_back(static_cast<std::uint8_t>(std::lround(128.0f + v * 127.0f)));
        } else {
            // 16-bit samples are signed, from -32767 to 32767; the mask keeps the low two bytes,
            // so -1 is stored as FFFF.
            long q = std::lround(v * 32767.0f);
            put16le(b, static_cast<unsigned>(q) & 0xFFFF);
        }
    }
    // Chunks are padded to an even length. The size in the data chunk leaves this byte out, while
    // the RIFF size includes it.
    if (dataBytes & 1) b.push_back(0);
    return b;
}

namespace {

// Carries the target vector through libpng's untyped user pointer. It has to live until the last
// write call.
struct PngSink {
    Bytes* bytes = nullptr;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}
// Nothing to do for memory, but it must be given: without it libpng would use its own flush, which
// takes the user pointer for a FILE.
void pngFlush(png_structp) {}

// colourType PNG_COLOR_TYPE_PALETTE or PNG_COLOR_TYPE_RGBA; rows already in that layout.
bool encodePng(Bytes& out, int width, int height, int colourType, const std::vector<png_color>& plte,
               const std::vector<png_byte>& trns, const std::vector<const std::uint8_t*>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, which then returns nonzero and leads
    // to the clean-up. out may already hold part of a picture at that point, so callers must
    // discard it when the result is false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    PngSink sink{&out};
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // come ahead of the pixels. RGBA pictures pass both empty.
    if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    // There must be as many rows as the height given in the header.
    for (auto* r : rows) png_write_row(png, const_cast<png_bytep>(r));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const Canvas& canvas, const Palette& palette, int scale) {
    std::vector<png_color> plte;
    for (const auto& c : palette.colours()) plte.push_back(png_color{c.r, c.g, c.b});
    std::vector<png_byte> trns(256, 255);
    // Makes the canvas's transparent index see-through; the other entries stay opaque.
    trns[transparentIndex] = 0;
    int w = canvas.width() * scale, h = canvas.height() * scale;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y * w + x)] = canvas.get(x / scale, y / scale);
    // These point into px, which must not change its size before the encoding is done.
    std::vector<const std::uint8_t*> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    Bytes out;
    if (!encodePng(out, w, h, PNG_COLOR_TYPE_PALETTE, plte, trns, rows)) return false;
    return writeFile(path, out);
}

// rgba must hold width * height * 4 bytes. An empty result means failure, and writeRgbaPng tests
// for just that.
Bytes rgbaPngBytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<const std::uint8_t*> rows;
    for (int y = 0; y < height; ++y)
        rows.push_back(rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
    Bytes out;
    if (!encodePng(out, width, height, PNG_COLOR_TYPE_RGBA, {}, {}, rows)) out.clear();
    return out;
}

bool writeRgbaPng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    Bytes out = rgbaPngBytes(width, height, rgba);
    return !out.empty() && writeFile(path, out);
}

// Replaces an existing file.
bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// Binary mode leaves the line ends as they are in the file. out is untouched when the file can't
// be opened; an empty file gives an empty string and true.
bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

}  // namespace resgen
