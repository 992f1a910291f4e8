// A byte buffer filled from one of the program's own data resources, or else from a file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace platform {
class ResourceSource;
}

namespace scene {

// One owner at a time; not copied. Resource memory (from the resource source, which must outlive
// the blob) is borrowed and never freed; file data is owned and freed on reload or destruction.
// Main thread only.
class ResourceBlob {
public:
    ResourceBlob() = default;
    ~ResourceBlob() = default;
    ResourceBlob(const ResourceBlob&) = delete;
    ResourceBlob& operator=(const ResourceBlob&) = delete;

    // Fills the blob from the RCDATA resource with this integer id and rewinds it. False (and the
    // blob unchanged) when there is no such resource.
    bool load(const platform::ResourceSource& resources, int id);

    // Fills the blob from the RCDATA resource of this text name; when there is none, as loadFile.
    bool load(const platform::ResourceSource& resources, std::string_view name);

    // Fills the blob from the file at this path (which must exist, be non-empty and be read
    // whole). Rewinds. False, and the blob unchanged, when it cannot.
    bool loadFile(std::string_view path);

    // Fills the blob with a copy of these bytes (tools and tests). False, blob unchanged, when empty.
    bool loadBytes(std::span<const std::uint8_t> bytes);

    void rewind() { position_ = 0; }

    // The byte at the read position; null when the blob holds no data. At the end of the data this
    // points one past the last byte: pair it with remaining().
    const std::uint8_t* currentPointer() const;

    // The unread bytes, from the position to the end.
    std::span<const std::uint8_t> remaining() const;

    // Big-endian 16-bit value at the position, advancing by 2. Bytes past the end read as 0 and the
    // position stops at the end, so a truncated blob never reads outside its data.
    std::uint16_t readU16();

    // True, and the position advanced past the text and its terminating zero byte, when the bytes
    // at the position are the text followed by a zero byte; otherwise false and no movement.
    bool matchText(std::string_view text);

    // Advances by count bytes, never beyond the end of the data.
    void skip(std::uint32_t count);
    void skipToEnd() { position_ = size_; }

    const std::uint8_t* data() const { return data_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t position() const { return position_; }
    bool resourceBacked() const { return resourceBacked_; }
    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    void adoptResource(std::span<const std::uint8_t> bytes);
    void adoptOwned(std::vector<std::uint8_t> bytes);

    const std::uint8_t* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t position_ = 0;
    bool resourceBacked_ = false;
    std::vector<std::uint8_t> owned_;
};

}  // namespace scene
