// kes-tool resources: list, extract and look at the resources linked into the game.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/wave_reader.h"
#include "commands.h"
#include "png_io.h"
#include "resources/embedded.h"
#include "scene/palette.h"
#include "scene/rle.h"

namespace kestool {

namespace {

// Lists, extracts or renders the resources embedded in the tool. All three commands read the same
// embedded source: listing walks it, extraction looks up one entry and writes its bytes, and the
// sheet command walks it again and picks a renderer by resource type and content. The renderers
// build a canvas of palette indices in memory and hand it to the indexed PNG writer, reporting
// trouble through an error string. Exit statuses travel back up through the return values.
int usage(std::FILE* out = stderr) {
    std::fprintf(out,
                 "usage: kes-tool resources list\n"
                 "       kes-tool resources extract TYPE ID FILE\n"
                 "       kes-tool resources sheet --out DIR   (pictures, palettes, sounds, song)\n"
                 "TYPE is RCDATA, WAVE, BITMAP or ICON; ID an integer id or a text name.\n");
    // Help that was asked for goes to standard output and succeeds; the same text on standard
    // error means a wrong command line, so callers can return this value directly.
    return out == stderr ? 1 : 0;
}

// A negative id marks an entry known by name, so the name is used instead.
std::string label(const platform::ResourceEntry& e) { return e.id >= 0 ? std::to_string(e.id) : e.name; }

int runList() {
    for (const auto& e : resources::embedded().list()) {
        auto type = platform::resourceTypeName(e.type);
        std::printf("%-6.*s %-8s %zu\n", static_cast<int>(type.size()), type.data(), label(e).c_str(),
                    e.bytes.size());
    }
    return 0;
}

// Looks up by integer when the text is all digits, otherwise by name. The limit of nine digits
// keeps stoi within int range, the largest being 999999999; a longer run of digits is tried as a
// name. Leading zeros vanish in the conversion, so "0140" finds id 140.
std::optional<std::span<const std::uint8_t>> findResource(platform::ResourceType type, std::string_view id) {
    const auto& source = resources::embedded();
    bool numeric =
        !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (numeric && id.size() < 10) return source.find(type, std::stoi(std::string(id)));
    return source.find(type, id);
}

// Writes to a ".part" file and renames it over the target, so an existing target stays intact
// until the new bytes are complete. On failure the partial file is removed.
bool writeBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string tmp = path + ".part";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so that it runs even after a short write. It also
    // flushes buffered data, so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

int runExtract(Args args) {
    if (args.size() != 3) return usage();
    auto type = platform::resourceTypeFromName(args[0]);
    if (!type) {
        std::fprintf(stderr, "kes-tool resources: unknown type '%.*s'\n", static_cast<int>(args[0].size()),
                     args[0].data());
        return 1;
    }
    auto bytes = findResource(*type, args[1]);
    if (!bytes) {
        std::fprintf(stderr, "kes-tool resources: no %.*s resource '%.*s' is linked in\n",
                     static_cast<int>(args[0].size()), args[0].data(), static_cast<int>(args[1].size()),
                     args[1].data());
        return 1;
    }
    std::string path(args[2]);
    if (!writeBytes(path, *bytes)) {
        std::fprintf(stderr, "kes-tool resources: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

// Which palette a picture is shown with in the game.
int paletteFor(int id) {
    switch (id) {
    case 247: return 140;
    case 246:
    case 248:
    case 384: return 141;
    default: return 139;
    }
}

// A canvas of palette indices for one sheet; 253 (transparent) doubles as the background.
struct Sheet {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    // Copies an image with each source pixel repeated scale times in both directions: at scale 4,
    // canvas columns 0 to 3 of the picture all read source column 0. Nothing is clipped, so the
    // caller must have sized the canvas to hold the picture at x, y.
    void place(const scene::rle::DecodedImage& img, int x, int y, int scale) {
        for (int j = 0; j < img.height * scale; ++j)
            for (int i = 0; i < img.width * scale; ++i)
                pixels[static_cast<std::size_t>(y + j) * width + x + i] =
                    img.pixels[static_cast<std::size_t>(j / scale) * img.width + i / scale];
    }
};

// Copies the palette and replaces entry 253, so the palette must have at least 254 colours. Only
// the sheet's copy changes, not the palette passed in.
std::vector<png::Rgb> sheetPalette(const scene::Palette& palette) {
    std::vector<png::Rgb> out;
    for (const auto& c : palette.colours()) out.push_back({c.r, c.g, c.b});
    out[253] = {92, 104, 120};  // never a visible colour of the game: shows where pictures are transparent
    return out;
}

bool imageSheet(const std::string& path, const scene::rle::Parsed& parsed, const scene::Palette& palette,
                std::string& error) {
    // Small sprites are enlarged so that their pixels can be judged; all images in one row.
    int maxSide = 0;
    for (const auto& img : parsed.images) maxSide = std::max({maxSide, img.width, img.height});
    // The scale comes from the largest side of all images, so every image in a sheet is enlarged
    // alike and sizes stay comparable. A largest side of 64 gives 4, 65 gives 2 and 201 gives 1.
    int scale = maxSide <= 64 ? 4 : maxSide <= 200 ? 2 : 1;
    const int gap = 8;
    Sheet s;
    s.width = gap;
    s.height = 0;
    for (const auto& img : parsed.images) {
        // Each image brings its own gap to the right, and the starting width supplies the left
        // one. Two images of 32 x 16 at scale 4 make a width of 8 + 136 + 136 = 280 and, with the
        // margins added below, a height of 64 + 16 = 80.
        s.width += img.width * scale + gap;
        s.height = std::max(s.height, img.height * scale);
    }
    s.height += 2 * gap;
    // The canvas is filled before any placing, so gaps and the space under shorter images look
    // like transparent pixels.
    s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, 253);
    int x = gap;
    for (const auto& img : parsed.images) {
        s.place(img, x, gap, scale);
        x += img.width * scale + gap;
    }
    return png::writeIndexed(path, s.width, s.height, s.pixels, sheetPalette(palette), error);
}

// Draws the 256 colours as a 16 by 16 grid of 12-pixel cells, 192 pixels a side, with index 0 at
// the top left and indices running along each row. Index 17 lands in the second row and second
// column, its corner at pixel 12, 12.
bool paletteSheet(const std::string& path, const scene::Palette& palette, std::string& error) {
    const int cell = 12;
    std::vector<std::uint8_t> px(16 * cell * 16 * cell);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < cell * cell; ++j)
            px[static_cast<std::size_t>((i / 16) * cell + j / cell) * 16 * cell + (i % 16) * cell + j % cell] =
                static_cast<std::uint8_t>(i);
    std::vector<png::Rgb> pal;
    for (const auto& c : palette.colours()) pal.push_back({c.r, c.g, c.b});
    return png::writeIndexed(path, 16 * cell, 16 * cell, px, pal, error);
}

// A wave's envelope: the peak of every column, drawn around the zero line.
bool waveSheet(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    auto wave = audio::readWave(bytes);
    if (!wave) {
        error = "not a readable WAVE";
        return false;
    }
    const int bits = wave->format.bitsPerSample;
    // Any depth other than 16 bits is read as one byte per sample.
    const std::size_t bytesPer = bits == 16 ? 2 : 1;
    // This counts single samples, not frames, so the channels of a stereo wave share one envelope.
    const std::size_t n = wave->samples.size() / bytesPer;
    const int w = 400, h = 120;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, 0);
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(h / 2) * w + x] = 1;
    // With no samples the loop is skipped and the sheet shows just the zero line.
    for (int x = 0; x < w && n; ++x) {
        // Each column covers its share of the samples, and at least one. With 100 samples, column
        // 1 would get the empty range 0 to 0; the maximum widens it to sample 0, so a short wave
        // leaves no empty columns.
        std::size_t a = n * x / w, b = std::max(a + 1, n * (x + 1) / w);
        // Both extremes start at zero, so the bar reaches the middle even when all samples of a
        // column lie on one side.
        float lo = 0, hi = 0;
        for (std::size_t i = a; i < b && i < n; ++i) {
            // Sixteen-bit samples are signed with the low byte first; eight-bit ones are unsigned
            // with silence at 128. Both become a value from -1 to just under 1.
            float v = bits == 16
                          ? static_cast<std::int16_t>(wave->samples[2 * i] | wave->samples[2 * i + 1] << 8) /
                                32768.0f
                          : (wave->samples[i] - 128) / 128.0f;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Rows count downwards, so the high peak gives the upper row. A value of 1 maps to row 0
        // and -1 to row 119, which keeps the bar inside the canvas.
        int y0 = static_cast<int>((1.0f - hi) * (h - 1) / 2),
            y1 = static_cast<int>((1.0f - lo) * (h - 1) / 2);
        for (int y = y0; y <= y1; ++y) px[static_cast<std::size_t>(y) * w + x] = 2;
    }
    std::vector<png::Rgb> pal = {{24, 28, 40}, {70, 80, 110}, {250, 210, 80}};
    return png::writeIndexed(path, w, h, px, pal, error);
}

// A song as a piano roll: time to the right, pitch upwards, one colour per channel.
bool songSheet(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
    auto read = audio::readMidiSong(bytes);
    if (auto* e = std::get_if<audio::MidiReadError>(&read)) {
        error = e->message;
        return false;
    }
    const auto& song = std::get<audio::MidiSong>(read);
    // Starting at 1 keeps the divisions by length valid for a song with no events or no elapsed
    // time.
    std::uint32_t length = 1;
    {
        std::uint32_t now = 0;
        // Event times are stored as differences, so the running sum gives the absolute time and
        // its largest value the song's length.
        for (const auto& e : song.events) length = std::max(length, now += e.deltaTime);
    }
    const int w = 960, h = 2 * 96;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h, 0);
    // Bar lines every four quarters.
    for (std::uint32_t t = 0; song.division && t < length; t += 4u * song.division)
        for (int y = 0; y < h; ++y)
            px[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(t) * (w - 1) / length] = 1;
    std::uint32_t now = 0;
    std::array<std::array<std::uint32_t, 128>, 16> on{};
    // The marker for a key that is not sounding has to be something other than 0, because a note
    // may start at time 0.
    for (auto& ch : on) ch.fill(UINT32_MAX);
    for (const auto& e : song.events) {
        now += e.deltaTime;
        std::uint32_t ev = e.event;
        // A non-zero top byte marks something other than a short channel message, such as a tempo
        // change. Its time has been added already, so later notes stay in place.
        if ((ev >> 24) != 0) continue;
        // The message is packed with the status in the lowest byte: 0x403C90 splits into status
        // 0x90, channel 0, key 60 and velocity 64.
        int status = ev & 0xF0, ch = ev & 0x0F, key = (ev >> 8) & 0x7F, vel = (ev >> 16) & 0x7F;
        // A note-on with velocity 0 is a note-off by MIDI convention and falls through to the next
        // branch. A second note-on for a sounding key restarts its time.
        if (status == 0x90 && vel > 0) {
            on[ch][key] = now;
        } else if ((status == 0x80 || status == 0x90) && on[ch][key] != UINT32_MAX) {
            // Each key takes two rows. Key 60 gives 191 - 2 * 44 = 103 and fills rows 103 and 102.
            // Keys below 16 or above 111 are drawn at the edge rows.
            int y = h - 1 - 2 * std::clamp(key - 16, 0, 95);
            // The step is less than one column wide, so the bar has no holes, and at least 1 so
            // that the loop advances in short songs. Notes are drawn when they end; one that is
            // never released does not appear.
            for (std::uint32_t t = on[ch][key]; t <= now; t += std::max<std::uint32_t>(1, length / w))
                for (int dy = 0; dy < 2 && y - dy >= 0; ++dy)
                    px[static_cast<std::size_t>(y - dy) * w + static_cast<std::size_t>(t) * (w - 1) / length] =
                        static_cast<std::uint8_t>(2 + ch);
            on[ch][key] = UINT32_MAX;
        }
    }
    // Index 0 is the background and 1 the bar lines; the sixteen channel colours follow from index
    // 2, matching the offset used when notes are drawn.
    std::vector<png::Rgb> pal = {{20, 22, 32}, {44, 48, 64}};
    // Channel 9, counted from 0, is the General MIDI percussion channel and is grey. For the
    // others the remainder keeps every component from 110 to 255, bright enough against the dark
    // background.
    for (int ch = 0; ch < 16; ++ch)
        pal.push_back(ch == 9 ? png::Rgb{200, 200, 200}
                              : png::Rgb{static_cast<std::uint8_t>(110 + (ch * 67) % 146),
                                         static_cast<std::uint8_t>(110 + (ch * 101) % 146),
                                         static_cast<std::uint8_t>(110 + (ch * 37) % 146)});
    return png::writeIndexed(path, w, h, px, pal, error);
}

// Renders every resource it can into the directory and prints the path of each file written. A
// failure is reported and remembered in the exit status, but the remaining resources are still
// tried.
int runSheet(Args args) {
    if (args.size() != 2 || args[0] != "--out") return usage();
    std::string dir(args[1]);
    // An existing directory is fine, so the command can be repeated. Just the last path component
    // is created; its parent must exist.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "kes-tool resources: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    const auto& source = resources::embedded();
    int status = 0;
    for (const auto& e : source.list()) {
        auto type = platform::resourceTypeName(e.type);
        std::string path = dir + "/" + std::string(type) + "-" + label(e) + ".png";
        std::string error;
        bool ok = true;
        if (e.type == platform::ResourceType::RcData) {
            auto parsed = scene::rle::parse(e.bytes);
            // RCDATA has no type of its own for pictures, so content decides: only data that
            // parses without a problem and holds at least one image is drawn as one.
            if (parsed.images.empty() || parsed.problem.status != scene::rle::Status::Ok) {
                // Not a picture: the song, or data this command cannot show.
                if (e.bytes.size() >= 4 && std::equal(e.bytes.begin(), e.bytes.begin() + 4, "MThd")) {
                    ok = songSheet(path, e.bytes, error);
                } else {
                    // Other data is passed over without a message and does not affect the exit
                    // status.
                    continue;
                }
                if (!ok)
                    std::fprintf(stderr, "kes-tool resources: %s: %s\n", path.c_str(), error.c_str()),
                        status = 1;
                else
                    std::printf("%s\n", path.c_str());
                continue;
            }
            scene::Palette palette;
            auto bmp = source.find(platform::ResourceType::Bitmap, paletteFor(e.id));
            // When the bitmap is not linked in, the sheet is still drawn, with the colours a new
            // palette starts with.
            if (bmp) palette.loadFromBitmap(*bmp);
            ok = imageSheet(path, parsed, palette, error);
        } else if (e.type == platform::ResourceType::Bitmap) {
            scene::Palette palette;
            if (!palette.loadFromBitmap(e.bytes)) {
                error = "no colour table";
                ok = false;
            } else {
                ok = paletteSheet(path, palette, error);
            }
        } else if (e.type == platform::ResourceType::Wave) {
            ok = waveSheet(path, e.bytes, error);
        } else {
            ok = writeBytes(path, e.bytes);  // the icon is a PNG already
            if (!ok) error = std::strerror(errno);
        }
        if (!ok) {
            std::fprintf(stderr, "kes-tool resources: %s: %s\n", path.c_str(), error.c_str());
            status = 1;
        } else {
            std::printf("%s\n", path.c_str());
        }
    }
    return status;
}

}  // namespace

// Dispatches on the first argument and passes the rest on. Extra arguments after "list" are
// refused here, while the other two commands check their own.
int runResources(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) return usage(stdout);
    if (args.empty()) return usage();
    if (args[0] == "list" && args.size() == 1) return runList();
    if (args[0] == "extract") return runExtract(args.subspan(1));
    if (args[0] == "sheet") return runSheet(args.subspan(1));
    return usage();
}

}  // namespace kestool
