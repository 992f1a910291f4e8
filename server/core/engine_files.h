// The web edition's files (the engine, the watch page's script and style, the song), served under
// /engine/ from the directory the settings name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

struct EngineFile {
    std::string contentType;
    std::string bytes;
};

class EngineFiles {
public:
    explicit EngineFiles(std::string directory) : directory_(std::move(directory)) {}

    // The engine, its script and the page's script and style are all there to be read.
    bool installed() const;
    // The file of that name when it is one of the edition's and can be read; nullopt for any
    // other name, so no request reaches outside the directory.
    std::optional<EngineFile> file(std::string_view name) const;

private:
    std::string directory_;
};

}  // namespace server
