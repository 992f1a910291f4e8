// The linked resource table looked up by any type, id or name, and what the game's loaders make
// of whatever it finds.
#include <string>
#include <variant>

#include "audio/midi_reader.h"
#include "audio/wave_reader.h"
#include "fuzz_check.h"
#include "resources/embedded.h"
#include "scene/image_set.h"
#include "scene/palette.h"

namespace {

// The input picks a resource type and a signed id, and its remaining bytes form a name. The table
// is searched by id and then, independently, by name; each hit goes to useFound, which repeats the
// lookup and runs the loaders for that type. An id of -1 marks a hit by name, for which the loads
// that need an id are skipped.
void useFound(const platform::ResourceSource& table, platform::ResourceType type,
              std::span<const std::uint8_t> bytes, int id, const std::string& name) {
    // A second lookup finds the very same bytes.
    auto again = id >= 0 ? table.find(type, id) : table.find(type, name);
    // Addresses are compared, not just contents, so both lookups must return views of the same
    // storage.
    KES_FUZZ_CHECK(again && again->data() == bytes.data() && again->size() == bytes.size());
    switch (type) {
    case platform::ResourceType::RcData: {
        scene::ImageSet set;
        if (id >= 0) set.loadFromResource(table, id);
        (void)audio::readMidiSong(bytes);
        break;
    }
    case platform::ResourceType::Wave: (void)audio::readWave(bytes); break;
    case platform::ResourceType::Bitmap: {
        scene::Palette palette;
        // Only the two verdicts are compared, not the colours.
        if (id >= 0) KES_FUZZ_CHECK(palette.loadFromBitmap(table, id) == palette.loadFromBitmap(bytes));
        break;
    }
    default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kesfuzz::Taker take(data, size);
    const platform::ResourceType types[] = {platform::ResourceType::RcData, platform::ResourceType::Wave,
                                            platform::ResourceType::Bitmap, platform::ResourceType::Icon};
    const auto type = types[take.byte() % 4];
    // Values from 0x8000 up become negative, so 0xFFFF is looked up as -1.
    const int id = static_cast<std::int16_t>(take.u16());
    const std::string name(reinterpret_cast<const char*>(take.data()), take.size());
    const platform::ResourceSource& table = resources::embedded();
    if (auto found = table.find(type, id)) {
        // No negative id may be found, which keeps -1 free as the marker for names.
        KES_FUZZ_CHECK(id >= 0 && !found->empty());
        useFound(table, type, *found, id, name);
    }
    if (auto found = table.find(type, name)) useFound(table, type, *found, -1, name);
    return 0;
}
