// zlib's one-shot calls, with the output size bounded by the caller's expectation.
#include "platform/zlib/zlib_compressor.h"

#include <zlib.h>

#include <limits>

namespace platform::zlib {

// Turns bytes into a zlib stream and back in single calls, both reporting failure as an empty
// result. The stream does not carry its unpacked length, so decompress needs it from the caller
// and accepts only a stream that yields exactly that many bytes.
std::vector<std::uint8_t> ZlibCompressor::compress(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > std::numeric_limits<uLong>::max() / 2) return {};
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return {};
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> ZlibCompressor::decompress(std::span<const std::uint8_t> bytes,
                                                                    std::size_t expectedSize) {
    // zlib counts both buffers in uInt, so larger sizes would be cut by the casts below.
    if (expectedSize > std::numeric_limits<uInt>::max() || bytes.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    std::vector<std::uint8_t> out(expectedSize);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    // One spare byte: a stream that would write past the expected size is caught, not cut.
    std::uint8_t spare = 0;
    // An expected size of 0 has no buffer to point at, so the spare byte stands in and total_out
    // must stay 0.
    stream.next_out = out.empty() ? &spare : out.data();
    stream.avail_out = out.empty() ? 1 : static_cast<uInt>(out.size());
    int rc = inflate(&stream, Z_FINISH);
    // A full buffer without the stream's end means either more data or an end not yet reached; one
    // extra byte of room tells them apart.
    if (rc == Z_BUF_ERROR && !out.empty() && stream.avail_out == 0) {
        stream.next_out = &spare;
        stream.avail_out = 1;
        rc = inflate(&stream, Z_FINISH);
        if (rc == Z_STREAM_END && stream.avail_out == 0) rc = Z_DATA_ERROR;  // longer than expected
    }
    // Bytes left over after the stream's end and output shorter than expected are refused too.
    const bool whole =
        rc == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == static_cast<uLong>(expectedSize);
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace platform::zlib
