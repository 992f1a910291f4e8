// kes-tool rle: inspect, unpack and build "vmq/rle" image resources.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "png_io.h"
#include "scene/image.h"
#include "scene/palette.h"
#include "scene/resource_blob.h"
#include "scene/rle.h"
#include "scene/rle_encoder.h"

namespace kestool {

namespace {

// Converts between packed image resources and PNG or raw index files, and describes what a
// resource holds. Inspecting and decoding share one strict reader, which refuses a resource with
// any parse problem before output begins. Encoding goes the other way: all pictures are read and
// checked, then packed together into a single file. Pixels stay palette indices throughout, and a
// palette matters only for how decoded PNG files look.
int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool rle info FILE\n"
                 "       kes-tool rle decode FILE --out DIR [--palette BMP] [--raw]\n"
                 "       kes-tool rle encode --out FILE IMAGE.png...\n");
    return out == stderr ? 1 : 0;
}

// Reads and strictly parses a resource file; says why and returns false when it is not one.
bool readResource(const std::string& path, scene::rle::Parsed& parsed) {
    scene::ResourceBlob blob;
    if (!blob.loadFile(path)) {
        std::fprintf(stderr, "kes-tool rle: %s: cannot read the file, or it is empty\n", path.c_str());
        return false;
    }
    parsed = scene::rle::parse(blob.bytes());
    const scene::rle::Problem& p = parsed.problem;
    if (p.status != scene::rle::Status::Ok) {
        std::fprintf(stderr, "kes-tool rle: %s: image %d: %s at byte offset %u\n", path.c_str(), p.imageIndex,
                     scene::rle::statusText(p.status), static_cast<unsigned>(p.offset));
        return false;
    }
    return true;
}

// Prints one line per image. The decoded pixels are copied into a scene image because transparency
// and the run list are worked out there, not by the parser.
int runInfo(Args args) {
    if (args.size() != 1) return usage();
    const std::string path(args[0]);
    scene::rle::Parsed parsed;
    if (!readResource(path, parsed)) return 1;
    for (std::size_t i = 0; i < parsed.images.size(); ++i) {
        const auto& d = parsed.images[i];
        scene::Image image(d.width, d.height);
        // Rows are copied one by one to wherever the image keeps each row. A width of 0 skips the
        // copying altogether.
        for (int y = 0; y < d.height && d.width > 0; ++y)
            std::memcpy(image.row(y), d.pixels.data() + static_cast<std::size_t>(y) * d.width,
                        static_cast<std::size_t>(d.width));
        image.scanTransparency();
        image.buildRunList();
        // The run list may be absent, which prints as "none" rather than as a count of 0.
        const std::string runs = image.runList() ? std::to_string(image.runList()->count()) : "none";
        std::printf("%zu width=%d height=%d marker=%u transparent=%s runs=%s\n", i, d.width, d.height,
                    static_cast<unsigned>(d.marker), image.hasTransparency() ? "yes" : "no", runs.c_str());
    }
    return 0;
}

// Succeeds for a new directory or one that exists already. The stat call is needed because mkdir
// reports the same error when the name belongs to an ordinary file. Missing parents are not
// created.
bool makeDirectory(const std::string& dir) {
    if (::mkdir(dir.c_str(), 0777) == 0) return true;
    struct stat st {};
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes beside the target and renames, so a failed write leaves no half file.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    // Empty data counts as written without calling fwrite, since the data pointer of an empty
    // vector may be null. The result is a file of length 0.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The reason is saved before the unlink, which could overwrite errno.
        error = std::strerror(errno);
        ::unlink(temp.c_str());
    }
    return ok;
}

// Options may come in any order, with exactly one input file. The palette and the resource are
// both loaded before the directory is made, so bad input leaves nothing behind on disk.
int runDecode(Args args) {
    std::string input, outDir, palettePath;
    bool raw = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option given last without its value matches none of the branches and ends in the
        // usage text.
        if (args[i] == "--out" && i + 1 < args.size())
            outDir = args[++i];
        else if (args[i] == "--palette" && i + 1 < args.size())
            palettePath = args[++i];
        else if (args[i] == "--raw")
            raw = true;
        else if (!args[i].starts_with("--") && input.empty())
            input = args[i];
        else
            return usage();
    }
    if (input.empty() || outDir.empty()) return usage();

    // Staying empty is the sign that no palette was given, and the PNG files are then written in
    // grey.
    std::vector<png::Rgb> colours;
    if (!palettePath.empty()) {
        scene::ResourceBlob bmp;
        scene::Palette palette;
        if (!bmp.loadFile(palettePath) || !palette.loadFromBitmap(bmp.bytes())) {
            std::fprintf(stderr, "kes-tool rle: %s: not a bitmap with a colour table\n", palettePath.c_str());
            return 1;
        }
        for (const scene::Colour& c : palette.colours()) colours.push_back({c.r, c.g, c.b});
    }
    scene::rle::Parsed parsed;
    if (!readResource(input, parsed)) return 1;
    if (!makeDirectory(outDir)) {
        std::fprintf(stderr, "kes-tool rle: %s: cannot create the directory\n", outDir.c_str());
        return 1;
    }
    // Remembers finished files so that a later failure can take them back; the output directory
    // itself stays.
    std::vector<std::string> written;
    for (std::size_t i = 0; i < parsed.images.size(); ++i) {
        const auto& d = parsed.images[i];
        const std::string path = outDir + "/" + std::to_string(i) + (raw ? ".raw" : ".png");
        std::string error;
        bool ok;
        if (raw) {
            // Raw output is just the indices, row after row with no header, so the size must be
            // known from elsewhere. This branch comes before the size check, so an empty image
            // still yields an empty file.
            ok = writeFile(path, d.pixels, error);
        } else if (d.width == 0 || d.height == 0) {
            std::fprintf(stderr, "kes-tool rle: image %zu is %d x %d, no PNG written\n", i, d.width,
                         d.height);
            // A skipped image keeps its number: if image 1 is empty, the files are 0.png and
            // 2.png. The exit status is not affected.
            continue;
        } else if (!colours.empty()) {
            ok = png::writeIndexed(path, d.width, d.height, d.pixels, colours, error);
        } else {
            ok = png::writeGrey(path, d.width, d.height, d.pixels, error);
        }
        if (!ok) {
            std::fprintf(stderr, "kes-tool rle: %s: %s\n", path.c_str(), error.c_str());
            for (const auto& w : written) ::unlink(w.c_str());
            return 1;
        }
        written.push_back(path);
    }
    return 0;
}

// Packs the inputs in command-line order, which becomes the order of the images in the resource.
// The output is written only once everything has been encoded.
int runEncode(Args args) {
    std::string output;
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            output = args[++i];
        else if (args[i].starts_with("--"))
            return usage();
        else
            inputs.emplace_back(args[i]);
    }
    if (output.empty() || inputs.empty()) return usage();

    std::vector<png::Picture> pictures;
    for (const auto& path : inputs) {
        std::string error;
        auto picture = png::read(path, error);
        if (!picture) {
            std::fprintf(stderr, "kes-tool rle: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // Other kinds of PNG hold colours or grey levels, while the encoder needs palette indices.
        // The picture's own palette is not passed on.
        if (picture->kind != png::Kind::Indexed) {
            std::fprintf(stderr, "kes-tool rle: %s: not an indexed PNG\n", path.c_str());
            return 1;
        }
        pictures.push_back(std::move(*picture));
    }
    std::vector<scene::rle::SourceImage> sources;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto& p = pictures[i];
        sources.push_back({p.width, p.height, p.pixels});
        // Checked one by one first, so that a refusal names the file it is about.
        scene::rle::Encoded single = scene::rle::encode(std::span(&sources.back(), 1));
        if (!single.ok()) {
            std::fprintf(stderr, "kes-tool rle: %s: %s\n", inputs[i].c_str(), single.error.c_str());
            return 1;
        }
    }
    // The set can still be refused after each image passed alone; such an error belongs to no
    // single input, so the message names no file.
    scene::rle::Encoded encoded = scene::rle::encode(sources);
    if (!encoded.ok()) {
        std::fprintf(stderr, "kes-tool rle: %s\n", encoded.error.c_str());
        return 1;
    }
    std::string error;
    if (!writeFile(output, encoded.bytes, error)) {
        std::fprintf(stderr, "kes-tool rle: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// The first argument selects the command, and each command parses what follows it.
int runRle(Args args) {
    if (args.empty()) return usage();
    const std::string_view verb = args[0];
    if (verb == "--help" || verb == "-h" || verb == "help") return usage(stdout);
    const Args rest = args.subspan(1);
    if (verb == "info") return runInfo(rest);
    if (verb == "decode") return runDecode(rest);
    if (verb == "encode") return runEncode(rest);
    return usage();
}

}  // namespace kestool
