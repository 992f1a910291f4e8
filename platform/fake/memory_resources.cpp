// Resources held in memory, for tests.
#include "platform/fake/memory_resources.h"

namespace platform::fake {

// Numbered and named resources share one map: a numbered one has an empty name, a named one has
// the id -1. Adding under an existing key replaces its bytes. Lookups return views into the map,
// not copies, so a view must not be used after its key is added again.
void MemoryResources::add(ResourceType type, int id, std::vector<std::uint8_t> bytes) {
    items_[{type, id, {}}] = std::move(bytes);
}

void MemoryResources::add(ResourceType type, std::string name, std::vector<std::uint8_t> bytes) {
    items_[{type, -1, std::move(name)}] = std::move(bytes);
}

std::optional<std::span<const std::uint8_t>> MemoryResources::find(ResourceType type, int id) const {
    auto it = items_.find({type, id, {}});
    if (it == items_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
}

std::optional<std::span<const std::uint8_t>> MemoryResources::find(ResourceType type,
                                                                   std::string_view name) const {
    auto it = items_.find({type, -1, std::string(name)});
    if (it == items_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
}

std::vector<ResourceEntry> MemoryResources::list() const {
    std::vector<ResourceEntry> out;
    // Bound by reference so that the spans point at the map's own vectors. Within a type, named
    // entries come before those numbered from 0.
    for (const auto& [key, bytes] : items_)
        out.push_back({key.type, key.id, key.name, std::span<const std::uint8_t>(bytes)});
    return out;
}

}  // namespace platform::fake
