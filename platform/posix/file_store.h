// The settings store on disk: one small text file per key under the user's configuration folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/store.h"

namespace platform::posix {

// "SOFTWARE\ovista\Kelvara_Energy_Saver" is the file <root>/ovista/Kelvara_Energy_Saver, which
// holds the key's values in the registry's export notation:
//     "language"=dword:00000001
//     "lastLogin"="someone@example.org"
//     "ID"=hex:0a,1b,...
// Every write rewrites the file atomically (a temporary file in the same folder, then rename), so
// a crash leaves the old or the new file, never half of one; the folder is flushed after the
// rename, so a completed write survives a crash. `createKey` removes the temporary files that
// interrupted writes left behind, once they are a minute old. Lines it cannot read are kept byte
// for byte. Constructing a store makes the process ignore SIGXFSZ, so a file-size limit fails a
// write instead of ending the program. Main thread only.
class FileStore : public Store {
public:
    // `root` is the configuration folder; an empty root makes the store unusable.
    explicit FileStore(std::filesystem::path root);

    // $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither is set.
    static std::filesystem::path defaultRoot();

    bool createKey(std::string_view keyPath) override;
    std::optional<StoredValue> read(std::string_view keyPath, std::string_view name) override;
    bool write(std::string_view keyPath, std::string_view name, const StoredValue& value) override;

    // The file that holds a key; nullopt for a path that would leave the root ("..", "/", empty
    // parts) or has no part below "SOFTWARE".
    std::optional<std::filesystem::path> fileFor(std::string_view keyPath) const;

    // The parsed content of one key file. Exposed for tests and the parser's own checks.
    struct Entry {
        std::string name;
        StoredValue value;
    };
    struct Parsed {
        std::vector<Entry> entries;           // in file order, one per name (the last one wins)
        std::vector<std::string> unreadable;  // lines kept verbatim
    };
    static Parsed parse(std::span<const std::uint8_t> bytes);
    static std::string format(std::string_view keyPath, const Parsed& parsed);

    // Files larger than this are not read and not replaced.
    static constexpr std::size_t maxFileSize = 1u << 20;

private:
    std::filesystem::path root_;
};

}  // namespace platform::posix
