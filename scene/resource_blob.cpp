// Loading resource blobs from the program's resources or from files.
#include "scene/resource_blob.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "platform/resources.h"

namespace scene {

namespace {

// Reads a whole regular file; nullopt-like empty result on any failure or for an empty file.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    // Binary mode keeps the bytes exactly as stored, with no newline translation.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // Sizes and positions in the blob are 32-bit, so a larger file is refused as soon as the
        // limit is passed.
        if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
            ok = false;
            break;
        }
        // A short read means the end or an error, and ferror tells which. A file of exactly 65536
        // bytes takes a second read that returns 0.
        if (n < sizeof buffer) {
            if (std::ferror(f)) ok = false;
            break;
        }
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok || bytes.empty()) return false;
    // The output is touched only on success, so a failed read leaves the caller's vector as it
    // was.
    out = std::move(bytes);
    return true;
}

}  // namespace

void ResourceBlob::adoptResource(std::span<const std::uint8_t> bytes) {
    // Frees any earlier file data, since the blob now points into memory it does not own.
    owned_.clear();
    owned_.shrink_to_fit();
    data_ = bytes.data();
    size_ = static_cast<std::uint32_t>(bytes.size());
    resourceBacked_ = true;
    position_ = 0;
}

void ResourceBlob::adoptOwned(std::vector<std::uint8_t> bytes) {
    owned_ = std::move(bytes);
    // The pointer is taken after the move, from the vector that now holds the bytes. Callers have
    // already checked that the size fits 32 bits.
    data_ = owned_.data();
    size_ = static_cast<std::uint32_t>(owned_.size());
    resourceBacked_ = false;
    position_ = 0;
}

bool ResourceBlob::load(const platform::ResourceSource& resources, int id) {
    auto found = resources.find(platform::ResourceType::RcData, id);
    if (!found || found->data() == nullptr || found->size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    adoptResource(*found);
    return true;
}

bool ResourceBlob::load(const platform::ResourceSource& resources, std::string_view name) {
    auto found = resources.find(platform::ResourceType::RcData, name);
    // A resource that is absent, has null data or is too large falls through to the file of the
    // same name.
    if (found && found->data() != nullptr && found->size() <= std::numeric_limits<std::uint32_t>::max()) {
        adoptResource(*found);
        return true;
    }
    return loadFile(name);
}

bool ResourceBlob::loadFile(std::string_view path) {
    // fopen stops at the first zero byte, so a name containing one would open a different, shorter
    // path.
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(std::string(path), bytes)) return false;
    adoptOwned(std::move(bytes));
    return true;
}

bool ResourceBlob::loadBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    adoptOwned(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

const std::uint8_t* ResourceBlob::currentPointer() const { return data_ ? data_ + position_ : nullptr; }

std::span<const std::uint8_t> ResourceBlob::remaining() const {
    if (!data_) return {};
    return {data_ + position_, size_ - position_};
}

// Shifts in one byte at a time, high byte first. With a single byte 0x12 left the result is 0x1200
// and the position moves by one, so callers that must detect truncation compare positions or check
// remaining() first.
std::uint16_t ResourceBlob::readU16() {
    std::uint16_t value = 0;
    for (int i = 0; i < 2; ++i) {
        value = static_cast<std::uint16_t>(value << 8);
        if (position_ < size_) value |= data_[position_++];
    }
    return value;
}

bool ResourceBlob::matchText(std::string_view text) {
    // The terminating zero counts: the text "ab" needs three unread bytes, checked before any
    // comparison.
    std::size_t needed = text.size() + 1;
    if (!data_ || size_ - position_ < needed) return false;
    if (std::memcmp(data_ + position_, text.data(), text.size()) != 0) return false;
    if (data_[position_ + text.size()] != 0) return false;
    position_ += static_cast<std::uint32_t>(needed);
    return true;
}

void ResourceBlob::skip(std::uint32_t count) {
    // Comparing with what is left, instead of adding first, keeps a huge count from wrapping the
    // 32-bit position.
    std::uint32_t left = size_ - position_;
    position_ += count < left ? count : left;
}

}  // namespace scene
