// A typed key/value store addressed by registry-style key paths ("SOFTWARE\ovista\Game_Name").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

enum class ValueType { Number32, Text, Binary };

struct StoredValue {
    ValueType type;
    std::vector<std::uint8_t> data;  // Number32: 4 bytes little-endian; Text: bytes and a final 0
};

class Store {
public:
    virtual ~Store() = default;

    // Creates the key (and its parents) if it does not exist; false when it cannot be used.
    virtual bool createKey(std::string_view keyPath) = 0;

    // The value as stored; nullopt when the key or the value is absent or unreadable.
    virtual std::optional<StoredValue> read(std::string_view keyPath, std::string_view name) = 0;

    // Stores the value, replacing any earlier one; the change is durable when this returns true.
    virtual bool write(std::string_view keyPath, std::string_view name, const StoredValue& value) = 0;
};

}  // namespace platform
