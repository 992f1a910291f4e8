// Program checksum, system description and speed figure.
#include "online/fingerprint.h"

#include <cstdio>
#include <vector>

namespace online {

namespace {

// The leading decimal number of `text`, removed from it; 0 when it starts otherwise.
unsigned leadingNumber(std::string_view& text) {
    // The digits stop at the first other character, so "6.1" gives 6 and leaves ".1"; text without
    // a leading digit is left as it was and gives 0.
    unsigned value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        ++i;
    }
    text.remove_prefix(i);
    return value;
}

}  // namespace

ProgramChecksum programChecksum(const std::string& path) {
    // An empty path or a file that cannot be opened returns this untouched: crc32Start and length
    // 0.
    ProgramChecksum result;
    if (path.empty()) return result;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return result;
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::uint64_t length = 0;
    for (;;) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        if (n == 0) break;
        // The CRC so far is fed back in as the start value, so the result does not depend on how
        // the file is cut into buffers.
        result.crc = protocol::crc32(std::span(buffer.data(), n), result.crc);
        length += n;
    }
    std::fclose(f);
    result.length = static_cast<std::uint32_t>(length);  // the form carries 32 bits
    return result;
}

std::string systemDescription(const platform::OsRelease& release) {
    std::string_view rest = release.release;
    unsigned version[3] = {0, 0, 0};
    // A part is read only after a dot. "6.1.0-18-amd64" gives 6, 1 and 0 and ends at the "-";
    // "6.1" ends after the second part and leaves the third at 0.
    for (int part = 0; part < 3; ++part) {
        version[part] = leadingNumber(rest);
        if (rest.empty() || rest.front() != '.') break;
        rest.remove_prefix(1);
    }
    const std::string& m = release.machine;
    const char* family = "UNKNOWN";
    if (m == "i386")
        family = "INTEL 386";
    else if (m == "i486")
        family = "INTEL 486";
    else if (m == "i586" || m == "i686" || m == "x86" || m == "x86_64" || m == "amd64")
        family = "INTEL PENTIUM";
    char text[96];
    std::snprintf(text, sizeof text, "CPU %s Ver %u.%u Build %u", family, version[0], version[1], version[2]);
    return text;
}

std::int32_t speedCount(platform::SystemInfo& system, const std::atomic<bool>* stop) {
    // The stop flag is looked at only every 4096 readings, so that it does not slow the count.
    std::uint32_t readings = 0;
    auto stopped = [&] {
        // The mask is zero on every 4096th call, counted across both loops below. Without a flag
        // the test ends at the null pointer and the counter stays put.
        return stop && (++readings & 0xFFFu) == 0 && stop->load(std::memory_order_relaxed);
    };
    std::int64_t t0 = system.wallSeconds();
    // Starting at second 100, this loop ends when the clock reads 102, just after a second has
    // turned. The count therefore begins near a second's edge and covers close to two whole
    // seconds, up to 104.
    while (system.wallSeconds() <= t0 + 1)
        if (stopped()) return 0;
    std::int64_t t1 = system.wallSeconds();
    std::int32_t count = 0;
    while (system.wallSeconds() <= t1 + 1) {
        // The count stays at INT32_MAX once there, as signed overflow would be undefined.
        if (count < INT32_MAX) ++count;
        if (stopped()) break;
    }
    return count;
}

}  // namespace online
