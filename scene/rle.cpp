// Decoding "vmq/rle" records without ever reading past the source or writing past the pixels.
#include "scene/rle.h"

#include <algorithm>
#include <cstring>

#include "scene/image.h"
#include "scene/resource_blob.h"

namespace scene::rle {

// Turns run-coded image records into plain 8-bit pixels. decode() expands the codes of one record.
// readImage() checks the magic and size of the record at a blob's position before decoding it into
// an Image; parse() walks a whole resource from its count and stops at the first problem, an
// overrun included. Both find the next record from the number of source bytes decode() used.
const char* statusText(Status status) {
    switch (status) {
    case Status::Ok: return "ok";
    case Status::Overrun: return "last run goes beyond the image";
    case Status::Truncated: return "truncated";
    case Status::BadMagic: return "not a vmq/rle image record";
    case Status::TooLarge: return "image of 2^31 pixels or more";
    }
    return "?";
}

namespace {

// The most pixels `bytes` bytes of run codes (the marker included) can produce: runs of 255 in
// three bytes each, and a literal per byte left over.
std::int64_t mostPixels(std::size_t bytes) {
    if (bytes == 0) return 0;
    // The marker yields no pixel. Of 8 bytes 7 are left for codes: two runs give 510 pixels and
    // one literal gives 1, so 511 at most.
    const std::size_t codes = bytes - 1;
    return static_cast<std::int64_t>(codes / 3) * 255 + static_cast<std::int64_t>(codes % 3);
}

}  // namespace

// With marker 0 and 4 pixels wanted, the bytes 0 5 0 7 3 decode to 5 7 7 7: a literal 5, then a
// run of three 7s, with 5 bytes consumed.
Decoded decode(std::span<const std::uint8_t> source, std::int64_t pixelCount) {
    Decoded result;
    std::size_t total = pixelCount > 0 ? static_cast<std::size_t>(pixelCount) : 0;
    // Refused before the pixels are allocated, so a damaged size costs no memory.
    if (total > 0 && pixelCount > mostPixels(source.size())) {
        result.status = Status::Truncated;
        result.consumed = static_cast<std::uint32_t>(source.size());
        return result;
    }
    // Only a pixel count of 0 gets here with an empty source, as mostPixels() is 0 for it. The
    // marker read below needs one byte.
    if (source.empty()) {
        result.status = Status::Truncated;
        return result;
    }
    // Filled up front so that pixels a truncated source never reaches stay transparent.
    result.pixels.assign(total, transparentIndex);
    const std::uint8_t marker = source[0];
    const std::size_t size = source.size();
    std::uint8_t* out = result.pixels.data();
    std::size_t produced = 0;
    std::size_t in = 1;
    while (produced < total) {
        if (in >= size) {
            result.status = Status::Truncated;
            break;
        }
        std::uint8_t b = source[in];
        if (b != marker) {
            out[produced++] = b;
            ++in;
            continue;
        }
        // A run takes three bytes: marker, value and count. A partial one at the end yields no
        // pixels.
        if (size - in < 3) {
            in = size;
            result.status = Status::Truncated;
            break;
        }
        std::uint8_t value = source[in + 1];
        // A count of 0 adds no pixel, but the input still moves on, so the loop ends.
        std::size_t count = source[in + 2];
        in += 3;
        // With 8 of 10 pixels done, a run of 5 is cut to 2. That fills the image, so an
        // overrunning run is also the last one read.
        if (count > total - produced) {
            count = total - produced;
            result.status = Status::Overrun;
        }
        std::memset(out + produced, value, count);
        produced += count;
    }
    result.consumed = static_cast<std::uint32_t>(in);
    return result;
}

bool readImage(Image& image, ResourceBlob& blob, Problem* problem) {
    const std::uint32_t recordStart = blob.position();
    auto report = [&](Status status, std::uint32_t offset) {
        if (problem) {
            problem->status = status;
            problem->offset = offset;
        }
    };
    if (!blob.matchText(magic)) {
        report(Status::BadMagic, recordStart);
        return false;
    }
    // Must come before readU16(), which gives 0 past the end and would make a cut-off header look
    // like an empty image.
    if (blob.remaining().size() < 4) {
        report(Status::Truncated, blob.size());
        blob.skipToEnd();
        return false;
    }
    const int width = blob.readU16();
    const int height = blob.readU16();
    // Widened first, because 65535 x 65535 does not fit in an int.
    const std::int64_t pixelCount = static_cast<std::int64_t>(width) * height;
    const std::uint32_t codesStart = blob.position();
    if (pixelCount >= (std::int64_t{1} << 31)) {
        report(Status::TooLarge, recordStart);
        blob.skipToEnd();
        return false;
    }
    Decoded decoded = decode(blob.remaining(), pixelCount);
    blob.skip(decoded.consumed);
    if (decoded.status == Status::Truncated) {
        report(Status::Truncated, blob.size());
        blob.skipToEnd();
        return false;
    }
    // The image is touched only from here on, after the last failing return, so a failed read
    // leaves the caller's picture as it was.
    image.reset(width, height);
    if (width > 0)
        for (int y = 0; y < height; ++y)
            std::memcpy(image.row(y),
                        decoded.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                        static_cast<std::size_t>(width));
    image.setHotSpot(width / 2, height / 2);
    image.setHasTransparency(std::find(decoded.pixels.begin(), decoded.pixels.end(), transparentIndex) !=
                             decoded.pixels.end());
    // Decoding stops right after an overrunning run, so its marker lies 3 bytes before the end:
    // codes starting at 20 with 10 consumed put it at 27.
    report(decoded.status, decoded.status == Status::Ok ? 0 : codesStart + decoded.consumed - 3);
    return true;
}

Parsed parse(std::span<const std::uint8_t> resource) {
    Parsed parsed;
    auto fail = [&](Status status, std::uint32_t offset) {
        parsed.problem.status = status;
        parsed.problem.offset = offset;
        // Records are added only once whole, so the number read so far is the index of the failing
        // one.
        parsed.problem.imageIndex = static_cast<int>(parsed.images.size());
        return parsed;
    };
    if (resource.size() < 2) return fail(Status::Truncated, static_cast<std::uint32_t>(resource.size()));
    parsed.declaredCount = static_cast<std::uint16_t>(resource[0] << 8 | resource[1]);
    std::size_t pos = 2;
    constexpr std::size_t magicSize = sizeof magic;  // with its zero byte
    for (int i = 0; i < parsed.declaredCount; ++i) {
        const std::uint32_t start = static_cast<std::uint32_t>(pos);
        std::size_t left = resource.size() - pos;
        if (left < magicSize) {
            // A tail that agrees with the magic as far as it goes, such as "vmq", counts as cut
            // short; "vmx" is a wrong magic. An empty tail is cut short too.
            if (std::memcmp(resource.data() + pos, magic, left) != 0) return fail(Status::BadMagic, start);
            return fail(Status::Truncated, static_cast<std::uint32_t>(resource.size()));
        }
        if (std::memcmp(resource.data() + pos, magic, magicSize) != 0) return fail(Status::BadMagic, start);
        pos += magicSize;
        if (resource.size() - pos < 4)
            return fail(Status::Truncated, static_cast<std::uint32_t>(resource.size()));
        DecodedImage image;
        image.offset = start;
        image.width = resource[pos] << 8 | resource[pos + 1];
        image.height = resource[pos + 2] << 8 | resource[pos + 3];
        pos += 4;
        const std::size_t codes = pos;
        if (static_cast<std::int64_t>(image.width) * image.height >= (std::int64_t{1} << 31))
            return fail(Status::TooLarge, start);
        Decoded decoded =
            decode(resource.subspan(pos), static_cast<std::int64_t>(image.width) * image.height);
        if (decoded.status == Status::Truncated)
            return fail(Status::Truncated, static_cast<std::uint32_t>(resource.size()));
        pos += decoded.consumed;
        if (decoded.status == Status::Overrun)
            return fail(Status::Overrun, static_cast<std::uint32_t>(pos - 3));
        // This byte exists: without it decode() would have reported Truncated above.
        image.marker = resource[codes];
        image.pixels = std::move(decoded.pixels);
        parsed.images.push_back(std::move(image));
    }
    parsed.consumed = static_cast<std::uint32_t>(pos);
    return parsed;
}

}  // namespace scene::rle
