// The rooms' wallpaper, floors and furniture, each drawn standing on the floor line fy.
#pragma once

#include <string>

#include "painter.h"

namespace resgen::house {

// Here y is the top of the wall. Patterns 1 to 4 are stripes, dots, diamonds and tiles; other
// values leave the plain colour under the ceiling's shadow.
void wallpaper(Painter& P, int x, int y, int w, int h, const std::string& hue, int pattern);
// Paints ten rows from y downwards.
void floorStrip(Painter& P, int x, int y, int w, int kind);
// Covers three rows from y downwards, so pass the floor's top row minus 3 to set it on the floor.
void skirting(Painter& P, int x, int y, int w);
void bed(Painter& P, int x, int fy, int w, const std::string& hue);
void wardrobe(Painter& P, int x, int fy, int w, int h);
void nightTable(Painter& P, int x, int fy);
void sofa(Painter& P, int x, int fy, int w, const std::string& hue);
void tv(Painter& P, int x, int fy);
void fridge(Painter& P, int x, int fy);
void counter(Painter& P, int x, int fy, int w);
void stove(Painter& P, int x, int fy);
void table(Painter& P, int x, int fy, int w);
// The direction is the one a sitter would look in; the back rest is on the opposite side.
void chair(Painter& P, int x, int fy, bool facingRight);
void bookshelf(Painter& P, int x, int fy, int w, int h);
void desk(Painter& P, int x, int fy, int w);
void bathtub(Painter& P, int x, int fy, int w);
void toilet(Painter& P, int x, int fy);
void basin(Painter& P, int x, int fy);
void washer(Painter& P, int x, int fy);
void basket(Painter& P, int x, int fy);
void workbench(Painter& P, int x, int fy, int w);
void crib(Painter& P, int x, int fy, int w);
void bunkBed(Painter& P, int x, int fy, int w);
void toys(Painter& P, int x, int fy);
void piano(Painter& P, int x, int fy, int w);
void guitar(Painter& P, int x, int fy);
void freezer(Painter& P, int x, int fy);
void frontDoor(Painter& P, int x, int fy);
void coatRack(Painter& P, int x, int fy);
void armchair(Painter& P, int x, int fy, const std::string& hue);
void aquarium(Painter& P, int x, int fy);
void floorLamp(Painter& P, int x, int fy);
// Takes the centre of a dial with radius 5.
void clockOnWall(Painter& P, int cx, int cy);
// Covers rows fy - 7 to fy - 2, so fy must lie below the place where the rug should appear.
void rug(Painter& P, int x, int fy, int w, const std::string& hue);
void poster(Painter& P, int x, int y, const std::string& hue);

}  // namespace resgen::house
