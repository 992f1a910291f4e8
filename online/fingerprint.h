// Measuring the fingerprint a registration carries (protocol/fingerprint.h) on this machine: the
// program file's CRC-32 and length, the system description and a rough speed figure.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system_info.h"
#include "protocol/fingerprint.h"

namespace online {

struct ProgramChecksum {
    std::uint32_t crc = protocol::crc32Start;
    std::uint32_t length = 0;  // bytes; an empty or unreadable file gives 0 and crc32Start
};

// The checksum and length of the file at `path`, read as raw bytes.
ProgramChecksum programChecksum(const std::string& path);

// "CPU <family> Ver <major>.<minor> Build <patch>" from the kernel release ("6.1.0-18-amd64"
// gives 6, 1 and 0; a missing part reads 0). x86 processors are named as a 32-bit program sees
// them: i386 "INTEL 386", i486 "INTEL 486", later ones and x86_64 "INTEL PENTIUM"; any other
// processor "UNKNOWN".
std::string systemDescription(const platform::OsRelease& release);

// Busy-reads the wall clock: waits until it has moved on by more than one second from the
// first reading, then counts the readings until it has moved on by more than one second again.
// Takes three to four seconds; the count grows with the machine's speed. Ends at once, with the
// count so far, when `stop` is given and becomes true.
std::int32_t speedCount(platform::SystemInfo& system, const std::atomic<bool>* stop = nullptr);

}  // namespace online
