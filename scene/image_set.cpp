// Image sets: selection, appending and loading from image resources.
#include "scene/image_set.h"

#include "scene/resource_blob.h"

namespace scene {

// Keeps a list of owned images and a raw pointer to the selected one. Selection is the shared
// state: get, last, the appending calls and drawFrame go through select, and draw blits whatever
// it left current. Loading reads a count, then one RLE record after another, and appends an image
// per declared record, so indices match the resource even after a bad record.
ImageSet::~ImageSet() = default;

void ImageSet::select(int index) {
    if (images_.empty()) return;
    // The 16-bit cast turns -1 into 65535, which a smaller set answers with image 0.
    std::uint16_t i = static_cast<std::uint16_t>(index);
    if (i >= images_.size()) i = 0;
    currentIndex_ = i;
    current_ = images_[i].get();
}

Image* ImageSet::get(int index) {
    select(index);
    return current_;
}

Image* ImageSet::last() { return get(count() - 1); }

Image* ImageSet::append(std::unique_ptr<Image> image) {
    if (!image) return nullptr;
    image->buildRunList();
    images_.push_back(std::move(image));
    select(count() - 1);
    return current_;
}

Image* ImageSet::appendCopy(const Image& image) { return append(image.copy()); }

Image* ImageSet::appendNew(int width, int height) {
    images_.push_back(std::make_unique<Image>(width, height));
    select(count() - 1);
    return current_;
}

void ImageSet::clear() {
    images_.clear();
    // The raw pointer would dangle once its image is destroyed.
    current_ = nullptr;
    currentIndex_ = 0;
}

void ImageSet::draw(Image& target, int x, int y) {
    if (current_) target.blit(*current_, x, y);
}

void ImageSet::drawFrame(Image& target, int x, int y, int index) {
    select(index);
    draw(target, x, y);
}

bool ImageSet::loadFromResource(const platform::ResourceSource& resources, int id, rle::Problem* problem) {
    ResourceBlob blob;
    if (!blob.load(resources, id)) return false;
    return loadFromBlob(blob, problem);
}

bool ImageSet::loadFromResource(const platform::ResourceSource& resources, std::string_view name,
                                rle::Problem* problem) {
    ResourceBlob blob;
    if (!blob.load(resources, name)) return false;
    return loadFromBlob(blob, problem);
}

bool ImageSet::loadFromBlob(ResourceBlob& blob, rle::Problem* problem) {
    if (!blob.data()) return false;
    if (problem) *problem = {};
    clear();
    const std::uint32_t countAt = blob.position();
    const int n = blob.readU16();
    // A missing byte was read as 0, so the count itself cannot be relied on.
    if (blob.position() - countAt < 2 && problem) {
        problem->status = rle::Status::Truncated;
        problem->offset = blob.size();
    }
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        auto image = std::make_unique<Image>();
        // The stand-in for a record that cannot be read draws as nothing.
        image->fill(transparentIndex);
        image->setHasTransparency(true);
        if (!failed) {
            rle::Problem p;
            bool read = rle::readImage(*image, blob, &p);
            // Keeps the first problem; an overrun is noted here although reading goes on.
            if (p.status != rle::Status::Ok && problem && problem->status == rle::Status::Ok) {
                *problem = p;
                problem->imageIndex = i;
            }
            failed = !read;
        }
        // Appending comes after decoding because it builds the run list from the final pixels.
        append(std::move(image));
    }
    return true;
}

}  // namespace scene
