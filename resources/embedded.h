// The resources linked into the program: the game's pictures, palettes, sounds, song and icon.
#pragma once

#include "platform/resources.h"

namespace resources {

// The table made at build time from resources/generated/. Immutable; lives for the whole run.
const platform::ResourceSource& embedded();

}  // namespace resources
