// An 8-bit paletted bitmap with hot-spot and run list, drawn onto any other Image with clipping.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace scene {

// The pixel value that is never drawn, in every image.
inline constexpr std::uint8_t transparentIndex = 253;

// The play area, which is the frame buffer's size.
inline constexpr int screenWidth = 332;
inline constexpr int screenHeight = 440;

// The image cut into alternating transparent and opaque runs, row by row, each row starting with a
// transparent run (possibly 0). Only the opaque runs are kept, as spans in row order: the blitter
// copies them in one flat loop instead of alternating through every row, which is what makes
// short-run sprites (glyphs, meters) cheap. rowEnd[r] is the number of spans in rows 0 to r, so
// rows cut off at the bottom are skipped without a search.
struct RunList {
    // All runs, transparent and empty ones included (what the quarter rule counts).
    int count() const { return runCount; }

    int runCount = 0;
    struct Span {
        std::int32_t row;
        std::uint16_t column;
        std::uint16_t length;
    };
    std::vector<Span> spans;
    std::vector<std::int32_t> rowEnd;
};

// Pixels are owned unless a subclass (the frame buffer) borrows them. Not copyable: use copy().
// Main thread only.
class Image {
public:
    Image();  // 16 x 16, pixels unset
    Image(int width, int height);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Releases owned pixels and the run list and allocates width x height owned bytes, contents
    // unspecified (zero in practice). Negative sizes count as 0; a size of 2^31 pixels or more
    // gives a 0 x 0 image.
    // Hot-spot (width / 2, height / 2); hasTransparency false.
    void reset(int width, int height);

    // A new owned image with the same size, pixels, hot-spot, transparency and run list.
    std::unique_ptr<Image> copy() const;

    // hasTransparency := whether any pixel is 253.
    void scanTransparency();

    // Asks for a run list of the current pixels; none when it would need more entries than a
    // quarter of the byte size (such images are drawn pixel by pixel). Call again after writing
    // pixels, or freeRunList() and set hasTransparency yourself. The list is made when it is first
    // used (the first blit of the image, or runList()), so a picture that is loaded but never
    // drawn, as in a check of a recorded game's rules, costs nothing for it. Making it is not
    // safe from two threads at once.
    void buildRunList();
    void freeRunList();

    // Draws `source` with its top-left pixel at (x, y) of this image, clipped, skipping 253 when
    // the source has transparency. No hot-spot is applied. Source and destination must differ.
    void blit(const Image& source, int x, int y);

    // Every pixel := value (a convenience for game code and tests); keeps the run list as it is.
    void fill(std::uint8_t value);

    // The writable views count as writes (see writes()); read through a const Image where nothing
    // is written.
    std::uint8_t* pixels() {
        ++writes_;
        return pixels_;
    }
    const std::uint8_t* pixels() const { return pixels_; }
    std::uint8_t* row(int y) {
        ++writes_;
        return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_;
    }
    const std::uint8_t* row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    int byteSize() const { return byteSize_; }
    bool ownsPixels() const { return ownsPixels_; }

    int hotSpotX() const { return hotSpotX_; }
    int hotSpotY() const { return hotSpotY_; }
    void setHotSpot(int x, int y) {
        hotSpotX_ = x;
        hotSpotY_ = y;
    }

    bool hasTransparency() const { return hasTransparency_; }
    void setHasTransparency(bool value) { hasTransparency_ = value; }

    // Null when the image has none.
    const RunList* runList() const {
        if (runListWanted_) makeRunList();
        return runList_.get();
    }

    // Moves on every call that can change the pixels: the writable pixels() and row(), blit,
    // fill, reset and the frame buffer's borrow. Two equal readings mean the pixels are as they
    // were, so a picture drawn before need not be drawn, compared or shown again. (A pointer kept
    // from an earlier writable view is not seen: take a new one for every change.)
    std::uint32_t writes() const { return writes_; }

protected:
    // For the frame buffer: frees owned pixels and the run list and draws into `pixels` instead,
    // which the caller keeps alive until the next borrow or reset. pitch >= width.
    void borrowPixels(std::uint8_t* pixels, int width, int height, int pitch);

private:
    void release();
    void makeRunList() const;

    std::uint8_t* pixels_ = nullptr;
    int byteSize_ = 0;
    bool ownsPixels_ = false;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int hotSpotX_ = 0;
    int hotSpotY_ = 0;
    bool hasTransparency_ = false;
    mutable std::unique_ptr<RunList> runList_;
    mutable bool runListWanted_ = false;
    std::uint32_t writes_ = 0;
};

}  // namespace scene
