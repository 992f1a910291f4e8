// The reader of the "vmq/rle" run-length image format: the game's pictures, sprites and fonts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace scene {

class Image;
class ResourceBlob;

namespace rle {

// The magic at the start of every image record, followed by one zero byte.
inline constexpr char magic[] = "vmq/rle";

// How the decoding of one record ended.
enum class Status {
    Ok,         // exactly width x height pixels
    Overrun,    // the last run went beyond width x height; the excess was dropped, pixels complete
    Truncated,  // the source ended first; missing pixels are 253 (transparent)
    BadMagic,   // the record does not start with the magic (readImage only)
    TooLarge,   // width x height is 2^31 pixels or more, which the engine does not support
};

const char* statusText(Status status);

struct Decoded {
    // Exactly pixelCount bytes; none when the source is empty or could not hold that many pixels
    // even as runs of 255 (a damaged size must not make the reader allocate gigabytes).
    std::vector<std::uint8_t> pixels;
    std::uint32_t consumed = 0;  // source bytes used, the marker byte included
    Status status = Status::Ok;
};

// Decodes the run codes of one record. `source` starts at the record's marker byte and may hold
// more than the record; nothing outside it is read. A pixelCount of 0 or less consumes only the
// marker; an empty source, which lacks even the marker, is Truncated.
Decoded decode(std::span<const std::uint8_t> source, std::int64_t pixelCount);

// Where and why a record could not be read in full. Offsets are from the start of the resource.
struct Problem {
    Status status = Status::Ok;
    // The record's first byte (BadMagic, TooLarge), the overrunning run (Overrun), or where the
    // data ran out (Truncated).
    std::uint32_t offset = 0;
    int imageIndex = -1;  // which record, counted from 0
};

// Decodes the record at the blob's position into `image` (reset to its size, hot-spot at the
// centre, hasTransparency scanned) and leaves the position at the start of the next record.
// False when the magic does not match (image and position untouched) or when the record is
// truncated or too large (image untouched, position at the end of the blob so nothing further
// is read).
// An overrunning last run still yields a complete image and true. `problem`, when given,
// receives the status and offset.
bool readImage(Image& image, ResourceBlob& blob, Problem* problem = nullptr);

// A whole resource decoded strictly, for tools and tests: every record, or the first problem.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::uint8_t marker = 0;
    std::uint32_t offset = 0;  // of the record's magic
    std::vector<std::uint8_t> pixels;
};

struct Parsed {
    std::vector<DecodedImage> images;  // the records read before any problem
    std::uint16_t declaredCount = 0;
    Problem problem;             // status Ok when the whole resource was read
    std::uint32_t consumed = 0;  // bytes used; trailing bytes beyond are allowed
};

Parsed parse(std::span<const std::uint8_t> resource);

}  // namespace rle
}  // namespace scene
