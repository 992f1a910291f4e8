// What every piece of the game's art is drawn from: the palettes, the font and a few shared shapes.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "font.h"
#include "palette.h"
#include "texts.h"

namespace resgen {

namespace house {
struct HousePlan;
}
struct TenantLook;

struct ArtContext {
    Palette play, title, quiz;
    Font font;
    const house::HousePlan* housePlan = nullptr;  // the rooms of the house; owned by the caller
    PictureTexts texts;

    // The picture text of a key, as Windows-1252.
    std::string text(const std::string& key) const { return cp1252(texts.at(key)); }
};

// A stroke of the given width from (x0, y0) to (x1, y1) with round ends.
void stroke(Canvas& c, float x0, float y0, float x1, float y1, float width, std::uint8_t colour);

// Lumo, the light bulb, standing with his feet on row `baseY` and centred on x `cx`; `size` is the
// glass diameter in pixels. pose 0 standing, 1 reaching out to a switch. `lit` glows.
struct LumoPose {
    bool facingRight = true;
    bool reaching = false;
    bool lit = true;
    bool waving = false;
    bool sad = false;
    bool bare = false;  // no arms and legs: the bulb alone, for small icons
};
void drawLumo(Canvas& c, const Palette& pal, float cx, float baseY, float size, LumoPose pose);

// Sprites (each returns the frames of one resource in stored order): lumo.cpp, tenants.cpp,
// fiddler.cpp, gauges.cpp.
std::vector<Canvas> heroFrames(const ArtContext& a);                                   // 249
std::vector<Canvas> tenantFrames(const ArtContext& a, const TenantLook& look);         // 378 to 381
std::vector<Canvas> fiddlerFrames(const ArtContext& a);                                // 385
std::vector<Canvas> meterFrames(const ArtContext& a);                                  // 382
Canvas energyBar(const ArtContext& a);                                                 // 383
std::vector<Canvas> markerFrames(const ArtContext& a);                                 // 384
std::vector<Canvas> digitFrames(const ArtContext& a, const std::string& digitSource);  // 250
Canvas bulbIcon(const ArtContext& a);                                                  // 563 image 2
Canvas timeUpPanel(const ArtContext& a);                                               // 563 image 3
Canvas fontStripImage(const ArtContext& a);                                            // 246

// Full-screen pictures, the size of the play area.
inline constexpr int screenWidth = 332, screenHeight = 440;
Canvas houseDark(const ArtContext& a);                   // 563 image 0
Canvas houseLit(const ArtContext& a);                    // 563 image 1
std::vector<Canvas> titlePictures(const ArtContext& a);  // 247
std::vector<Canvas> quizPictures(const ArtContext& a);   // 248 images 0-3 (4 is the font copy)
// The board and the question overlay with English texts, for the quiz in English: 248 images 5, 6.
std::vector<Canvas> quizTwinsInEnglish(const ArtContext& a);

// Where the status bar's readings sit, shared by the house and the proof pictures.
inline constexpr int floorY[7] = {39, 98, 159, 220, 281, 341, 400};

// The program icon at a size, as RGBA.
std::vector<std::uint8_t> iconRgba(const ArtContext& a, int size);

}  // namespace resgen
