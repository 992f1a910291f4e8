// The edition's files by a fixed list of names, each with its type.
#include "server/core/engine_files.h"

#include <array>
#include <fstream>
#include <iterator>

namespace server {

namespace {

struct Known {
    std::string_view name, type;
    bool needed;  // the page does not work without it
};

// The song comes only when a visitor turns the sound on; without it the effects still play.
// The play page's files are not needed by the watch page; a tree without them is still installed.
constexpr std::array<Known, 9> known{{{"engine.js", "text/javascript; charset=utf-8", true},
                                      {"engine.wasm", "application/wasm", true},
                                      {"watch.js", "text/javascript; charset=utf-8", true},
                                      {"watch.css", "text/css; charset=utf-8", true},
                                      {"play.js", "text/javascript; charset=utf-8", false},
                                      {"play.css", "text/css; charset=utf-8", false},
                                      {"build.json", "application/json", false},
                                      {"song.ogg", "audio/ogg", false},
                                      {"song.json", "application/json", false}}};

}  // namespace

bool EngineFiles::installed() const {
    for (const Known& k : known)
        if (k.needed && !std::ifstream(directory_ + "/" + std::string(k.name))) return false;
    return true;
}

std::optional<EngineFile> EngineFiles::file(std::string_view name) const {
    for (const Known& k : known) {
        if (k.name != name) continue;
        std::ifstream in(directory_ + "/" + std::string(name), std::ios::binary);
        if (!in) return std::nullopt;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return std::nullopt;
        return EngineFile{std::string(k.type), std::move(bytes)};
    }
    return std::nullopt;
}

}  // namespace server
