// An ordered, owned list of Images with a current selection, filled from one image resource.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "scene/image.h"
#include "scene/rle.h"

namespace platform {
class ResourceSource;
}

namespace scene {

class ResourceBlob;

// Owns its images. Main thread only.
class ImageSet {
public:
    ImageSet() = default;
    virtual ~ImageSet();
    ImageSet(const ImageSet&) = delete;
    ImageSet& operator=(const ImageSet&) = delete;

    // The index is taken as an unsigned 16-bit number; one at or past count() selects 0. An empty
    // set ignores the call.
    void select(int index);

    // select(index), then the current image (null for an empty set).
    Image* get(int index);
    Image* last();  // get(count() - 1)

    Image* current() const { return current_; }
    int currentIndex() const { return currentIndex_; }
    int count() const { return static_cast<int>(images_.size()); }

    // Takes ownership, builds the run list, appends and selects. Returns the image (null stays null
    // and is ignored).
    Image* append(std::unique_ptr<Image> image);
    // append(image.copy()).
    Image* appendCopy(const Image& image);
    // A fresh owned width x height image, pixels unset, no run list; appended and selected.
    Image* appendNew(int width, int height);

    // Destroys all images; current null, index 0.
    void clear();

    // Blit of the current image onto `target` at (x, y); nothing for an empty set.
    void draw(Image& target, int x, int y);
    void drawFrame(Image& target, int x, int y, int index);

    // Replaces the set with the images of the RCDATA resource (by id, or by name and then file;
    // see ResourceBlob::load).
    // False, set unchanged, when the resource cannot be loaded. A record with a wrong magic, or a
    // truncated one, leaves its 16 x 16 stand-in image (all 253, draws as nothing) and stops the
    // reading of further records; the load still returns true and `problem` tells what happened.
    bool loadFromResource(const platform::ResourceSource& resources, int id, rle::Problem* problem = nullptr);
    bool loadFromResource(const platform::ResourceSource& resources, std::string_view name,
                          rle::Problem* problem = nullptr);
    // The same from a loaded blob at its position (tools and tests).
    bool loadFromBlob(ResourceBlob& blob, rle::Problem* problem = nullptr);

private:
    std::vector<std::unique_ptr<Image>> images_;
    Image* current_ = nullptr;
    std::uint16_t currentIndex_ = 0;
};

}  // namespace scene
