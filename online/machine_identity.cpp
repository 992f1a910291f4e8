// The machine identity and its text form.
#include "online/machine_identity.h"

#include <algorithm>
#include <cstdio>

namespace online {

std::string guidText(const Guid& b) {
    unsigned d1 = unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[2]) << 16 | unsigned(b[3]) << 24;
    unsigned d2 = unsigned(b[4]) | unsigned(b[5]) << 8;
    unsigned d3 = unsigned(b[6]) | unsigned(b[7]) << 8;
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", d1, d2, d3, b[8],
                  b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

Guid makeRandomGuid(const std::array<std::uint8_t, 16>& random) {
    Guid id = random;
    // Version 4 in the top nibble of the third group (the 16-bit number at bytes 6-7, little
    // endian), variant 10 in the top bits of byte 8.
    id[7] = static_cast<std::uint8_t>((id[7] & 0x0F) | 0x40);
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
    return id;
}

MachineIdentity::MachineIdentity(platform::Store& store, platform::SystemInfo& system)
    : store_(store), system_(system) {}

void MachineIdentity::ensure() {
    if (!store_.createKey(keyPath)) return;
    // The publisher's other programs share this value. A shorter one is read into the front of
    // the identity, the rest keeping what it held, and left as it is; only a missing or
    // over-long value is replaced.
    if (auto stored = store_.read(keyPath, valueName); stored && stored->data.size() <= id_.size()) {
        std::copy(stored->data.begin(), stored->data.end(), id_.begin());
        return;
    }
    id_ = makeRandomGuid(system_.randomBytes16());
    store_.write(keyPath, valueName,
                 {platform::ValueType::Binary, std::vector<std::uint8_t>(id_.begin(), id_.end())});
}

}  // namespace online
