// The game's four settings between runs: typed reads and writes of one key of the store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace shell {

// Wraps one key of a platform::Store. Until open() succeeds every read yields 0 or nothing and
// every write fails without notice, so the game runs with its defaults. Main thread only.
class SettingsStore {
public:
    // The store is not owned and must outlive this object.
    explicit SettingsStore(platform::Store& store) : store_(store) {}
    virtual ~SettingsStore() = default;

    // Creates the key or opens it if it exists; true on success. Called once, at start-up.
    bool open(std::string_view keyPath);
    bool isOpen() const { return open_; }

    // The value's bytes as a little-endian number in a zeroed 4-byte area; 0 when the key is not
    // open, the value is missing or its data is longer than 4 bytes. The type is not examined.
    std::int32_t readInt(std::string_view name);
    // As readInt, but nothing when the key is not open or the value is missing or too long, so a
    // default can stand in for a value never written.
    std::optional<std::int32_t> readNumber(std::string_view name);

    // The value's text (platform::textOf); nothing when the key is not open or the value is
    // missing.
    std::optional<std::string> readString(std::string_view name);

    bool writeInt(std::string_view name, std::int32_t value);
    bool writeString(std::string_view name, std::string_view text);

private:
    platform::Store& store_;
    std::string key_;
    bool open_ = false;
};

}  // namespace shell
