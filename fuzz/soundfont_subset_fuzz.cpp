// SoundFont 2 files: cutting one down to a few presets stays inside its bytes, and what it makes
// is a file it can cut again.
#include <vector>

#include "fuzz_check.h"
#include "platform/sdl/soundfont_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<platform::sdl::SoundfontPreset> keep{{0, 80}, {0, 89}, {128, 0}};
    auto cut = platform::sdl::subsetSoundfont({data, size}, keep);
    if (cut) KES_FUZZ_CHECK(platform::sdl::subsetSoundfont(*cut, keep).has_value());
    return 0;
}
