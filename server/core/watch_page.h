// The watch page, where a kept recording plays in the web edition of the engine, and the engine's
// files it loads, served from the directory the settings name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/core/store.h"
#include "server/core/web.h"

namespace server::watch {

// The game as the list shows it.
struct ListedGame {
    std::int64_t registrationId = 0;
    std::string email;
    std::int32_t score = 0;
    Millis at = 0;
    bool verified = false;
};

// The page's title and body for pages::layout: the canvas and its controls, which watch.js
// brings to life; when the engine is not installed, a note saying so in their place.
std::string title(const ListedGame& game);
std::string body(const ListedGame& game, bool engineInstalled);

// The web edition's files in one directory, each served under /engine/<name>.
class EngineFiles {
public:
    explicit EngineFiles(std::string directory) : directory_(std::move(directory)) {}

    // The engine, its script and the page's script and style are all there.
    bool installed() const;
    // The file of that name with its type, when it is one of the edition's and can be read;
    // nullopt for any other name (no path reaches outside the directory).
    std::optional<WebResponse> file(std::string_view name) const;

private:
    std::string directory_;
};

}  // namespace server::watch
