// A typed key/value store addressed by registry-style key paths ("SOFTWARE\ovista\Game_Name").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ValueType { Number32, Text, Binary };

struct StoredValue {
    ValueType type;
    std::vector<std::uint8_t> data;  // Number32: 4 bytes little-endian; Text: bytes and a final 0
};

// A stored text as the game reads it into its 1024-byte buffer: the bytes up to the first 0;
// nothing when the data would not fit the buffer or leaves no room for the terminator. Every
// reader of a text setting goes through this, so all agree on the limit.
inline constexpr std::size_t textBufferSize = 1024;
inline std::optional<std::string> textOf(const StoredValue& value) {
    const auto& d = value.data;
    if (d.size() > textBufferSize) return std::nullopt;
    std::size_t length = 0;
    while (length < d.size() && d[length] != 0) ++length;
    if (length >= textBufferSize) return std::nullopt;
    return std::string(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(length));
}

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
