// Resources held in memory, for tests that craft their own pictures, sounds and songs.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace platform::fake {

// Owns the bytes it is given and hands out spans over them. The map keeps its nodes in place, so
// spans already returned stay valid when other keys are added.
class MemoryResources : public ResourceSource {
public:
    void add(ResourceType type, int id, std::vector<std::uint8_t> bytes);
    void add(ResourceType type, std::string name, std::vector<std::uint8_t> bytes);

    std::optional<std::span<const std::uint8_t>> find(ResourceType type, int id) const override;
    std::optional<std::span<const std::uint8_t>> find(ResourceType type,
                                                      std::string_view name) const override;
    std::vector<ResourceEntry> list() const override;

private:
    struct Key {
        ResourceType type;
        int id;
        std::string name;
        // Member order sets the sort order of the map, and so of list(): type, then id, then name.
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::vector<std::uint8_t>> items_;
};

}  // namespace platform::fake
