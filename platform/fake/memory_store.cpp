// In-memory store for tests.
#include "platform/fake/memory_store.h"

namespace platform::fake {

// Keeps values under the exact pair of key path and name. Making the store unusable blocks access
// but drops nothing, so the values can be read again once it is usable.
bool MemoryStore::createKey(std::string_view keyPath) {
    if (!usable_) return false;
    keys_[std::string(keyPath)] = true;
    return true;
}

std::optional<StoredValue> MemoryStore::read(std::string_view keyPath, std::string_view name) {
    if (!usable_) return std::nullopt;
    auto it = values_.find({std::string(keyPath), std::string(name)});
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::write(std::string_view keyPath, std::string_view name, const StoredValue& value) {
    if (!usable_) return false;
    // Writing also makes the key, so createKey need not come first.
    keys_[std::string(keyPath)] = true;
    values_[{std::string(keyPath), std::string(name)}] = value;
    return true;
}

}  // namespace platform::fake
