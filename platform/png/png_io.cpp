// PNG reading and writing over libpng, with its errors turned into messages instead of longjmps.
#include "platform/png/png_io.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::png {

namespace {

// Decodes PNG files into one byte per pixel and encodes such pixels back, through libpng. Both
// directions hand libpng an ErrorSink of their own: onError copies the message there and jumps
// back to the setjmp of the running read or write, which cleans up and passes the text on in
// `error`. The two public writers share one internal write, where a null palette pointer selects
// grey. No state outlives a call.
struct ErrorSink {
    char message[256] = "unknown libpng error";
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first because the caller reports it only after cleaning up; texts over 255 characters are cut.
void onError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    if (sink) std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print to stderr; after a warning the work simply
// goes on.
void onWarning(png_structp, png_const_charp) {}

// Pictures beyond this are not the game's; refusing them keeps a bad header from exhausting memory.
constexpr png_uint_32 maxSide = 16384;

}  // namespace

std::optional<Picture> read(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return std::nullopt;
    }
    // These eight bytes are consumed here, so libpng must be told below through png_set_sig_bytes
    // or it would look for the signature again.
    unsigned char signature[8];
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        error = "not a PNG file";
        return std::nullopt;
    }
    ErrorSink sink;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Also reached with a null `png`, which the destroy function accepts.
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::fclose(file);
        error = "out of memory";
        return std::nullopt;
    }
    // What must survive a longjmp out of libpng lives on the heap, outside the setjmp frame.
    auto* picture = new Picture;
    auto* rows = new std::vector<png_bytep>;
    // Volatile because it changes after setjmp and is read after a possible longjmp; an ordinary
    // local would then have an indeterminate value.
    volatile bool ok = false;
    // Zero on the direct call; an error inside libpng comes back here with a nonzero value and
    // takes the else branch.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_sig_bytes(png, 8);
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int depth = 0, colour = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
        bool supported = false;
        // Checked before the pixels are allocated, which bounds them at 16384 * 16384 = 268435456
        // bytes. A side of exactly 16384 still passes.
        if (width > maxSide || height > maxSide) {
            std::snprintf(sink.message, sizeof sink.message, "picture of %ux%u is too large",
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        } else if (colour == PNG_COLOR_TYPE_PALETTE) {
            picture->kind = Kind::Indexed;
            supported = true;
        } else if (colour == PNG_COLOR_TYPE_GRAY && depth == 8) {
            picture->kind = Kind::Grey;
            supported = true;
        } else {
            std::snprintf(sink.message, sizeof sink.message,
                          "not an 8-bit indexed or grey PNG (colour type %d, bit depth %d)", colour, depth);
        }
        if (supported) {
            // Gives each index a byte of its own: at bit depth 1, a file byte holding eight pixels
            // becomes eight bytes. Without it the rows would not be `width` bytes long.
            if (depth < 8) png_set_packing(png);
            if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
            // Must follow the transformations above, as it makes them take effect for the rows
            // read below.
            png_read_update_info(png, info);
            picture->width = static_cast<int>(width);
            picture->height = static_cast<int>(height);
            picture->pixels.assign(static_cast<std::size_t>(width) * height, 0);
            rows->resize(height);
            // The row pointers lead straight into `pixels`, so that vector must not be resized
            // until the image has been read.
            for (png_uint_32 y = 0; y < height; ++y)
                (*rows)[y] = picture->pixels.data() + static_cast<std::size_t>(y) * width;
            if (picture->kind == Kind::Indexed) {
                png_colorp entries = nullptr;
                int count = 0;
                if (png_get_PLTE(png, info, &entries, &count) & PNG_INFO_PLTE)
                    for (int i = 0; i < count && i < 256; ++i)
                        picture->palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
            }
            // Runs all interlace passes over the same rows, which is why the whole picture is
            // allocated up front.
            png_read_image(png, rows->data());
            // Reads on to the end of the file's chunks, so an error after the pixel data also
            // rejects the picture.
            png_read_end(png, nullptr);
            ok = true;
        }
    } else {
        ok = false;
    }
    // Success, an unsupported format and a libpng error all meet here, so the cleanup is written
    // once.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    std::optional<Picture> result;
    if (ok)
        result = std::move(*picture);
    else
        error = sink.message;
    delete picture;
    delete rows;
    return result;
}

namespace {

bool write(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
           const std::span<const Rgb>* palette, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a PNG needs a width and height of at least 1";
        return false;
    }
    // The row loop computes its pointers from width and height alone, so the size must match
    // exactly: a 4 x 3 picture needs 12 bytes.
    if (pixels.size() != static_cast<std::size_t>(width) * height) {
        error = "pixel data does not match the picture size";
        return false;
    }
    if (palette && (palette->empty() || palette->size() > 256)) {
        error = "a palette needs 1 to 256 entries";
        return false;
    }
    // In the same folder as the target, so the rename stays within one file system and replaces
    // the target in one step.
    const std::string temp = path + ".part";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    ErrorSink sink;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false;
    // On the heap for the same reason as in read: its contents change after setjmp, and a longjmp
    // must not leave it in doubt.
    auto* entries = new std::vector<png_color>;
    // When either struct could not be made, the block is skipped and `ok` stays false.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (palette) {
            for (const Rgb& c : *palette) entries->push_back({c.r, c.g, c.b});
            png_set_PLTE(png, info, entries->data(), static_cast<int>(entries->size()));
        }
        // Writes the header chunks, so the size, colour type and palette have to be set before
        // this call.
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * width);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    delete entries;
    // Closing flushes the buffered bytes, so a full disk may show only here. It has to happen
    // before the rename, or an incomplete file could replace a good one.
    if (std::fclose(file) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(sink.message, sizeof sink.message, "cannot rename to %s: %s", path.c_str(),
                      std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = sink.message;
    }
    return ok;
}

}  // namespace

bool writeIndexed(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
                  std::span<const Rgb> palette, std::string& error) {
    // The address of the parameter is enough, since write uses it only during this call.
    return write(path, width, height, pixels, &palette, error);
}

bool writeGrey(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
               std::string& error) {
    return write(path, width, height, pixels, nullptr, error);
}

}  // namespace platform::png
