// Typed settings over the platform store.
#include "shell/settings_store.h"

#include <cstring>

namespace shell {

// Keeps numbers and text as raw bytes under one key of the store. This call comes first: it sets
// the key and the flag that the reads and writes test, so after a failed open they return before
// touching the store.
bool SettingsStore::open(std::string_view keyPath) {
    key_ = std::string(keyPath);
    open_ = store_.createKey(key_);
    return open_;
}

std::int32_t SettingsStore::readInt(std::string_view name) {
    if (!open_) return 0;
    auto value = store_.read(key_, name);
    if (!value || value->data.size() > 4) return 0;
    std::uint32_t v = 0;
    // The lowest byte comes first, so the data 2C 01 gives 0x2C + (0x01 << 8) = 300. Missing high
    // bytes stay zero: a lone FF reads as 255, not -1, and empty data as 0.
    for (std::size_t i = 0; i < value->data.size(); ++i)
        v |= static_cast<std::uint32_t>(value->data[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> SettingsStore::readNumber(std::string_view name) {
    if (!open_) return std::nullopt;
    auto value = store_.read(key_, name);
    if (!value || value->data.size() > 4) return std::nullopt;
    return readInt(name);
}

std::optional<std::string> SettingsStore::readString(std::string_view name) {
    if (!open_) return std::nullopt;
    auto value = store_.read(key_, name);
    if (!value) return std::nullopt;
    return platform::textOf(*value);
}

bool SettingsStore::writeInt(std::string_view name, std::int32_t value) {
    if (!open_) return false;
    auto v = static_cast<std::uint32_t>(value);
    platform::StoredValue stored{platform::ValueType::Number32,
                                 {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                  static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)}};
    return store_.write(key_, name, stored);
}

bool SettingsStore::writeString(std::string_view name, std::string_view text) {
    if (!open_) return false;
    platform::StoredValue stored{platform::ValueType::Text, {text.begin(), text.end()}};
    // The closing zero is part of the stored data, so an empty text is stored as one byte.
    stored.data.push_back(0);
    return store_.write(key_, name, stored);
}

}  // namespace shell
