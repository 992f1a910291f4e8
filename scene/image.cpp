// Images: allocation, run lists and the clipped, transparent blitter.
#include "scene/image.h"

#include <algorithm>
#include <cstring>

namespace scene {

namespace {

// Copies n bytes (n >= 1) without a library call for short runs: sprites are mostly made of runs
// shorter than 32 pixels, where a memcpy call per run costs more than the copy itself. Two moves
// that may overlap cover every length of a size class; both stay inside the run.
template <typename Word>
inline void copyTwo(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    Word a, b;
    std::memcpy(&a, src, sizeof(Word));
    std::memcpy(&b, src + n - sizeof(Word), sizeof(Word));
    std::memcpy(dst, &a, sizeof(Word));
    std::memcpy(dst + n - sizeof(Word), &b, sizeof(Word));
}

struct Bytes16 {
    std::uint8_t b[16];
};

inline void copyRun(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) {
    if (n <= 8) {
        if (n >= 4)
            copyTwo<std::uint32_t>(dst, src, n);
        else if (n >= 2)
            copyTwo<std::uint16_t>(dst, src, n);
        else
            *dst = *src;
    } else if (n <= 16) {
        copyTwo<std::uint64_t>(dst, src, n);
    } else if (n <= 32) {
        copyTwo<Bytes16>(dst, src, n);
    } else {
        std::memcpy(dst, src, n);
    }
}

// Eight pixels at once for the pixel-by-pixel path: a byte mask of the pixels that are not 253
// (exact, no carries between bytes) selects source or destination. Applying it twice gives the
// same result, so a row's last eight pixels may overlap the previous eight.
inline void blendEight(std::uint8_t* dst, const std::uint8_t* src) {
    constexpr std::uint64_t transparentWord = 0x0101010101010101ull * transparentIndex;
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    std::uint64_t s, d;
    std::memcpy(&s, src, 8);
    std::memcpy(&d, dst, 8);
    const std::uint64_t x = s ^ transparentWord;  // zero bytes are transparent pixels
    const std::uint64_t opaque = ((((x & low7) + low7) | x) & ~low7) >> 7;
    const std::uint64_t mask = opaque * 0xFF;
    d = (s & mask) | (d & ~mask);
    std::memcpy(dst, &d, 8);
}

}  // namespace

Image::Image() { reset(16, 16); }

Image::Image(int width, int height) { reset(width, height); }

Image::~Image() { release(); }

void Image::release() {
    if (ownsPixels_) delete[] pixels_;
    pixels_ = nullptr;
    ownsPixels_ = false;
    freeRunList();
}

void Image::reset(int width, int height) {
    release();
    ++writes_;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (static_cast<std::int64_t>(width) * height >= (std::int64_t{1} << 31)) width = height = 0;
    width_ = pitch_ = width;
    height_ = height;
    byteSize_ = width * height;
    // Zeroed although callers must not rely on the contents: replays and the simulator's frames
    // stay reproducible even when game code draws an image before painting all of it.
    pixels_ = new std::uint8_t[byteSize_ > 0 ? static_cast<std::size_t>(byteSize_) : 1]();
    ownsPixels_ = true;
    hotSpotX_ = width / 2;
    hotSpotY_ = height / 2;
    hasTransparency_ = false;
}

void Image::borrowPixels(std::uint8_t* pixels, int width, int height, int pitch) {
    release();
    ++writes_;
    pixels_ = pixels;
    ownsPixels_ = false;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    byteSize_ = pitch * height;
}

std::unique_ptr<Image> Image::copy() const {
    auto image = std::make_unique<Image>(width_, height_);
    for (int y = 0; y < height_; ++y) std::memcpy(image->row(y), row(y), static_cast<std::size_t>(width_));
    image->hotSpotX_ = hotSpotX_;
    image->hotSpotY_ = hotSpotY_;
    image->hasTransparency_ = hasTransparency_;
    if (runList_) image->runList_ = std::make_unique<RunList>(*runList_);
    image->runListWanted_ = runListWanted_;
    return image;
}

void Image::scanTransparency() {
    hasTransparency_ = false;
    for (int y = 0; y < height_ && !hasTransparency_; ++y)
        hasTransparency_ = std::memchr(row(y), transparentIndex, static_cast<std::size_t>(width_)) != nullptr;
}

void Image::fill(std::uint8_t value) {
    for (int y = 0; y < height_; ++y) std::memset(row(y), value, static_cast<std::size_t>(width_));
}

void Image::freeRunList() {
    runList_.reset();
    runListWanted_ = false;
}

void Image::buildRunList() {
    freeRunList();
    runListWanted_ = true;
}

void Image::makeRunList() const {
    runListWanted_ = false;
    // Count first, so that images that would not pay off allocate nothing.
    std::int64_t runs = 0;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* p = row(y);
        bool transparent = true;
        runs += 1;
        for (int x = 0; x < width_; ++x) {
            bool t = p[x] == transparentIndex;
            if (t != transparent) {
                transparent = t;
                ++runs;
            }
        }
    }
    // Spans keep columns in 16 bits; wider images (never the game's) are drawn pixel by pixel.
    if (runs > byteSize_ / 4 || width_ > 0xFFFF) return;
    auto list = std::make_unique<RunList>();
    list->runCount = static_cast<int>(runs);
    list->rowEnd.reserve(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* p = row(y);
        bool transparent = true;
        int length = 0;
        int column = 0;
        auto endRun = [&] {
            if (!transparent && length > 0)
                list->spans.push_back(
                    {y, static_cast<std::uint16_t>(column - length), static_cast<std::uint16_t>(length)});
        };
        for (; column < width_; ++column) {
            bool t = p[column] == transparentIndex;
            if (t != transparent) {
                endRun();
                transparent = t;
                length = 0;
            }
            ++length;
        }
        endRun();
        list->rowEnd.push_back(static_cast<std::int32_t>(list->spans.size()));
    }
    runList_ = std::move(list);
}

void Image::blit(const Image& source, int x, int y) {
    const Image& s = source;
    if (&s == this || !pixels_ || !s.pixels_) return;
    ++writes_;
    if (y >= height_ || x >= width_ || y + s.height_ < 0 || x + s.width_ < 0) return;
    const int skipLeft = x < 0 ? -x : 0;
    const int cols = x + s.width_ > width_ ? width_ - x : s.width_;
    const int skipTop = y < 0 ? -y : 0;
    const int rows = y + s.height_ > height_ ? height_ - y : s.height_;
    if (cols <= skipLeft || rows <= skipTop) return;

    // Both pointers start at the first visible pixel, so none is ever formed outside the images.
    const std::ptrdiff_t sp = s.pitch_, dp = pitch_;
    const std::uint8_t* src = s.pixels_ + skipTop * sp + skipLeft;
    std::uint8_t* dst = pixels_ + (y + skipTop) * dp + (x + skipLeft);
    const int visible = cols - skipLeft;

    if (!s.hasTransparency_) {
        const std::size_t n = static_cast<std::size_t>(visible);
        const int count = rows - skipTop;
        // Whole rows of equal pitch lie back to back: one copy (a full-screen background).
        if (skipLeft == 0 && n == static_cast<std::size_t>(s.width_) && sp == dp && sp == s.width_) {
            std::memcpy(dst, src, n * static_cast<std::size_t>(count));
            return;
        }
        if (n <= 32) {
            for (int r = 0; r < count; ++r, src += sp, dst += dp) copyRun(dst, src, n);
        } else {
            for (int r = 0; r < count; ++r, src += sp, dst += dp) std::memcpy(dst, src, n);
        }
        return;
    }

    const bool clippedSideOrTop = skipLeft > 0 || cols < s.width_ || skipTop > 0;
    const RunList* runs = clippedSideOrTop ? nullptr : s.runList();
    if (runs) {
        // Not clipped at the left or top: src and dst are the images' first pixels of the source.
        // Rows cut off at the bottom are simply not drawn.
        const RunList& list = *runs;
        // One flat loop over the spans: no per-row loop whose exit mispredicts on every row.
        const RunList::Span* span = list.spans.data();
        const RunList::Span* const end = span + list.rowEnd[static_cast<std::size_t>(rows - 1)];
        for (; span < end; ++span) {
            const std::ptrdiff_t r = span->row;
            copyRun(dst + r * dp + span->column, src + r * sp + span->column, span->length);
        }
        return;
    }

    // Eight pixels at a time where the visible row has that many; single pixels otherwise.
    for (int r = skipTop; r < rows; ++r, src += sp, dst += dp) {
        if (visible >= 8) {
            int c = 0;
            for (; c + 8 <= visible; c += 8) blendEight(dst + c, src + c);
            if (c < visible) blendEight(dst + visible - 8, src + visible - 8);
        } else {
            for (int c = 0; c < visible; ++c)
                if (src[c] != transparentIndex) dst[c] = src[c];
        }
    }
}

}  // namespace scene
