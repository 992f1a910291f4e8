// The program's own resources: bytes looked up by type and by integer id or text name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ResourceType { RcData, Wave, Bitmap, Icon };

// "RCDATA", "WAVE", "BITMAP", "ICON"; and back (nullopt for any other text).
std::string_view resourceTypeName(ResourceType type);
std::optional<ResourceType> resourceTypeFromName(std::string_view name);

struct ResourceEntry {
    ResourceType type;
    int id;            // the integer id, or -1 when the resource has a text name
    std::string name;  // the text name, empty when the resource has an integer id
    std::span<const std::uint8_t> bytes;
};

class ResourceSource {
public:
    virtual ~ResourceSource() = default;

    // The bytes of a resource, valid for the lifetime of the source; nullopt when there is none.
    virtual std::optional<std::span<const std::uint8_t>> find(ResourceType type, int id) const = 0;
    virtual std::optional<std::span<const std::uint8_t>> find(ResourceType type,
                                                              std::string_view name) const = 0;

    // Every resource, ordered by type, then id, then name.
    virtual std::vector<ResourceEntry> list() const = 0;
};

inline std::string_view resourceTypeName(ResourceType type) {
    switch (type) {
    case ResourceType::RcData: return "RCDATA";
    case ResourceType::Wave: return "WAVE";
    case ResourceType::Bitmap: return "BITMAP";
    case ResourceType::Icon: return "ICON";
    }
    return "?";
}

inline std::optional<ResourceType> resourceTypeFromName(std::string_view name) {
    for (auto t : {ResourceType::RcData, ResourceType::Wave, ResourceType::Bitmap, ResourceType::Icon})
        if (resourceTypeName(t) == name) return t;
    return std::nullopt;
}

}  // namespace platform
