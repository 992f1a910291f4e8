// kes-resgen: makes every resource of the game from the editable sources in resources/src.
//
//   kes-resgen --src resources/src --out resources/generated --icons resources/icons [--preview DIR]
//
// Writes the binary resources in the layout the build embeds (RCDATA/246.rle, WAVE/386.wav, ...),
// the desktop icons, and with --preview a PNG of every picture with its palette.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "art.h"
#include "formats.h"
#include "house_plan.h"
#include "song.h"
#include "sounds.h"
#include "tenant_looks.h"

namespace fs = std::filesystem;
using namespace resgen;

namespace {

// Turns the editable sources into the embedded resource files in two phases. main first fills one
// ArtContext with the palettes, font, house plan and texts, and parses the song, sounds, tenants
// and digits, returning 1 at the first mistake. Only then does it build an Output, which turns
// canvases and bytes into files and remembers in ok whether a write failed. The order inside the
// first phase matters, because the house plan and the tenants are parsed against the play palette
// and the digit frames are made from the context. The number here is the event count makeSong is
// asked for.
constexpr int songEvents = 5670;

// An empty string means the option was not given; only preview may stay empty.
struct Args {
    std::string src, out, icons, preview;
};

// Joins the shared ramps and the palette's own into one text and parses that. Ramps take indices
// in the order they appear, so with the common part in front its ramps lie at the same indices in
// all three palettes. out is changed only on success.
bool loadPalette(const std::string& src, const std::string& name, Palette& out) {
    std::string common, own;
    if (!readTextFile(src + "/palettes/common.pal", common) ||
        !readTextFile(src + "/palettes/" + name + ".pal", own)) {
        std::fprintf(stderr, "kes-resgen: cannot read the palette sources for '%s'\n", name.c_str());
        return false;
    }
    std::string error;
    // The newline keeps the last common line and the first own line apart even if the common file
    // does not end in one.
    auto p = Palette::parse(common + "\n" + own, error);
    if (!p) {
        std::fprintf(stderr, "kes-resgen: palette '%s': %s\n", name.c_str(), error.c_str());
        return false;
    }
    out = *p;
    return true;
}

// Writes below the directories in args_. A failed write sets ok to false and the run goes on with
// the remaining files; main turns ok into the exit code.
class Output {
public:
    explicit Output(Args a) : args_(std::move(a)) {}
    bool ok = true;

    void resource(const std::string& rel, const Bytes& bytes) {
        // rel carries its own folder, as in WAVE/386.wav, so the parent is made first; one that
        // exists already is no error.
        fs::path path = fs::path(args_.out) / rel;
        fs::create_directories(path.parent_path());
        if (!writeFile(path.string(), bytes)) {
            std::fprintf(stderr, "kes-resgen: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    void images(int id, const std::vector<Canvas>& imgs, const Palette& pal) {
        // The resource is made from the canvases alone. pal colours only the preview, so it has to
        // be the palette the canvases were drawn with.
        Bytes bytes = imageResource(imgs);
        // An empty result counts as a failure, and nothing is written for this id, not even a
        // preview.
        if (bytes.empty()) {
            ok = false;
            return;
        }
        resource("RCDATA/" + std::to_string(id) + ".rle", bytes);
        if (args_.preview.empty()) return;
        fs::create_directories(args_.preview);
        for (std::size_t i = 0; i < imgs.size(); ++i) {
            // Small sprites are enlarged to be legible: 32 x 32 is 1024 pixels and gets 4, while
            // the 197 x 110 time-up panel has 21670 and stays at 1.
            int scale = imgs[i].width() * imgs[i].height() < 4000 ? 4 : 1;
            writeIndexedPng(args_.preview + "/" + std::to_string(id) + "_" + std::to_string(i) + ".png",
                            imgs[i], pal, scale);
        }
    }
    void icon(int size, const Bytes& png) {
        fs::path path = fs::path(args_.icons) / "hicolor" /
                        (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                        "kelvara-energy-saver.png";
        fs::create_directories(path.parent_path());
        if (!writeFile(path.string(), png)) ok = false;
    }
    const Args& args() const { return args_; }

private:
    Args args_;
};

}  // namespace

int main(int argc, char** argv) {
    Args args;
    // Options are read in pairs. A last word without a partner is not looked at, so a required
    // option that ends the line without its value stays empty and leads to the usage message
    // below.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--src")
            args.src = argv[i + 1];
        else if (k == "--out")
            args.out = argv[i + 1];
        else if (k == "--icons")
            args.icons = argv[i + 1];
        else if (k == "--preview")
            args.preview = argv[i + 1];
        else {
            std::fprintf(stderr, "kes-resgen: unknown option %s\n", argv[i]);
            return 1;
        }
    }
    if (args.src.empty() || args.out.empty() || args.icons.empty()) {
        std::fprintf(stderr, "usage: kes-resgen --src DIR --out DIR --icons DIR [--preview DIR]\n");
        return 1;
    }

    ArtContext a;
    if (!loadPalette(args.src, "play", a.play) || !loadPalette(args.src, "title", a.title) ||
        !loadPalette(args.src, "quiz", a.quiz))
        return 1;
    // A source below --src read and parsed; what is wrong with it printed, and nothing given.
    auto parsed = [&](const char* file, const char* what, const char* name, auto parse) {
        std::string text, error;
        // The parser's own optional type, empty to begin with, so an unreadable file and a failed
        // parse look the same to the caller.
        decltype(parse(text, error)) result;
        if (!readTextFile(args.src + file, text))
            std::fprintf(stderr, "kes-resgen: cannot read %s\n", what);
        else if (!(result = parse(text, error)))
            std::fprintf(stderr, "kes-resgen: %s: %s\n", name, error.c_str());
        return result;
    };
    auto font = parsed("/font/font.txt", "the font source", "font",
                       [](const std::string& t, std::string& e) { return Font::parse(t, e); });
    if (!font) return 1;
    a.font = *font;
    std::string digits;
    // Only read here; digitFrames makes the pictures from it further down.
    if (!readTextFile(args.src + "/sprites/digits.txt", digits)) {
        std::fprintf(stderr, "kes-resgen: cannot read the digit source\n");
        return 1;
    }

    // Every source is read and checked before anything is written, so a mistake in one of them
    // leaves the previous output untouched.
    auto song = parsed("/song/song.txt", "the song description", "song",
                       [](const std::string& t, std::string& e) { return makeSong(t, songEvents, e); });
    if (!song) return 1;
    auto sounds = parsed("/sounds/sounds.txt", "the sound recipes", "sounds", makeSounds);
    if (!sounds) return 1;
    // The game loads exactly these effects, in these formats.
    const std::map<int, int> wantedBits = {{386, 16}, {387, 8}, {388, 8}, {389, 8}, {391, 8}, {392, 8}};
    std::map<int, int> haveBits;
    for (const auto& s : *sounds) haveBits[s.id] = s.bits;
    // Comparing whole maps catches a missing effect, an extra one and a wrong sample width in one
    // test.
    if (haveBits != wantedBits) {
        std::fprintf(
            stderr,
            "kes-resgen: sounds: the recipes must give 386 in 16 bits and 387, 388, 389, 391, 392 in 8\n");
        return 1;
    }
    auto housePlan =
        parsed("/pictures/house.txt", "the house plan", "house plan",
               [&](const std::string& t, std::string& e) { return house::parseHousePlan(t, a.play, e); });
    if (!housePlan) return 1;
    // A pointer into the local optional, not a copy: housePlan has to stay alive and unchanged
    // until the last picture is drawn.
    a.housePlan = &*housePlan;
    auto texts = parsed("/pictures/texts.txt", "the pictures' texts", "texts", parsePictureTexts);
    if (!texts) return 1;
    a.texts = *texts;
    auto tenants =
        parsed("/sprites/tenants.txt", "the tenants' looks", "tenants",
               [&](const std::string& t, std::string& e) { return parseTenantLooks(t, a.play, e); });
    if (!tenants) return 1;
    // Made ahead of the other pictures, because the count is taken from the finished frames and a
    // wrong one must stop the run before the first write.
    auto digitImages = digitFrames(a, digits);
    if (digitImages.size() != 10) {
        std::fprintf(stderr, "kes-resgen: the digit source holds %zu digits, not 10\n", digitImages.size());
        return 1;
    }

    Output out(args);
    Canvas strip = fontStripImage(a);
    out.images(246, {strip}, a.quiz);
    out.images(247, titlePictures(a), a.title);
    // The position in the list tells the pictures apart: 0 to 3 are the board, the overlay and the
    // right and wrong verdicts, 4 is the font strip, 5 and 6 are the English board and overlay.
    // Inserting one in the middle would move all that follow.
    auto quiz = quizPictures(a);
    quiz.push_back(strip);
    for (Canvas& twin : quizTwinsInEnglish(a)) quiz.push_back(std::move(twin));
    out.images(248, quiz, a.quiz);
    out.images(249, heroFrames(a), a.play);
    out.images(250, digitImages, a.play);
    for (const auto& t : *tenants) out.images(t.id, tenantFrames(a, t), a.play);
    out.images(382, meterFrames(a), a.play);
    out.images(383, {energyBar(a)}, a.play);
    out.images(384, markerFrames(a), a.quiz);
    out.images(385, fiddlerFrames(a), a.play);
    // Again the order counts: dark house, lit house, bulb and time-up panel are images 0 to 3.
    out.images(563, {houseDark(a), houseLit(a), bulbIcon(a), timeUpPanel(a)}, a.play);

    out.resource("BITMAP/139.bmp", paletteBitmap(a.play));
    out.resource("BITMAP/140.bmp", paletteBitmap(a.title));
    out.resource("BITMAP/141.bmp", paletteBitmap(a.quiz));

    for (const auto& s : *sounds)
        out.resource("WAVE/" + std::to_string(s.id) + ".wav", waveFile(s.samples, s.bits));

    out.resource("RCDATA/393.mid", song->smf);

    for (int size : {16, 32, 48, 64, 128, 256}) {
        Bytes png = rgbaPngBytes(size, size, iconRgba(a, size));
        out.icon(size, png);
        if (size == 256) out.resource("ICON/341.png", png);
    }
    // Checked after the last write, so one failure shows in the exit code even when the other
    // files are in place.
    if (!out.ok) return 1;
    std::printf("kes-resgen: wrote the resources to %s (song: %d events, last at tick %u)\n",
                args.out.c_str(), song->storedEvents, song->lastTick);
    return 0;
}
