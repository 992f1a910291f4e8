// The machine identity: 16 random bytes in GUID layout, created once and kept in the store.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/store.h"
#include "platform/system_info.h"

namespace online {

using Guid = std::array<std::uint8_t, 16>;  // as it lies in memory: 32-bit, 2 x 16-bit LE, 8 bytes

// The standard text form: 36 upper-case hex digits in groups 8-4-4-4-12, no braces.
std::string guidText(const Guid& id);

// A version-4 GUID from 16 random bytes.
Guid makeRandomGuid(const std::array<std::uint8_t, 16>& random);

class MachineIdentity {
public:
    static constexpr const char* keyPath = "SOFTWARE\\o-vista\\ComputerID";
    static constexpr const char* valueName = "ID";

    // Neither is owned; both outlive the identity.
    MachineIdentity(platform::Store& store, platform::SystemInfo& system);

    // Makes id() the stored identity, creating and storing a new one when there is none or the
    // stored value is longer than 16 bytes; a shorter value fills the front of id(). When the store cannot be used the identity keeps its
    // value (all zero if no call succeeded) and nothing is reported.
    void ensure();

    const Guid& id() const { return id_; }
    std::string text() const { return guidText(id_); }

private:
    platform::Store& store_;
    platform::SystemInfo& system_;
    Guid id_{};
};

}  // namespace online
