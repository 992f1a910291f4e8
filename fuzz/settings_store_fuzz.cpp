// The settings store on disk, around its parser: key paths, writes, reads, files edited by hand
// and temporary files left by a write that was cut short, in a folder of its own. Every key file
// lies inside the root; a refused key path touches nothing; a read gives what was last written or
// what the edited file says; a file holds exactly its values and the lines it could not read; a
// write leaves no temporary file; only stale ones are swept away.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "platform/posix/file_store.h"

namespace {

namespace fs = std::filesystem;
using platform::StoredValue;
using platform::ValueType;
using platform::posix::FileStore;

const fs::path& root() {
    static const fs::path path = [] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        return base / ("kes-settings-" + std::to_string(getpid()));
    }();
    return path;
}

std::string bytesOf(kesfuzz::Taker& in, std::size_t most) {
    std::string s;
    for (std::size_t n = in.byte() % (most + 1); n > 0 && in.size() > 0; --n)
        s += static_cast<char>(in.byte());
    return s;
}

std::string keyPath(kesfuzz::Taker& in) {
    static const char* parts[] = {"SOFTWARE",   "software", "ovista", "o-vista", "Kelvara_Energy_Saver",
                                  "ComputerID", "..",       ".",      "",        "a/b",
                                  "x\x01"};
    const std::uint8_t shape = in.byte();
    if (shape < 16) return "SOFTWARE\\ovista\\Kelvara_Energy_Saver";
    if (shape < 32) return bytesOf(in, 24);
    std::string path;
    for (int n = 1 + shape % 4; n > 0; --n) {
        if (!path.empty()) path += '\\';
        const std::uint8_t pick = in.byte();
        path += pick < 200 ? std::string(parts[pick % std::size(parts)]) : bytesOf(in, 8);
    }
    return path;
}

StoredValue valueOf(kesfuzz::Taker& in) {
    const std::uint8_t kind = in.byte();
    std::string bytes = bytesOf(in, 40);
    switch (kind % 3) {
    case 0: bytes.resize(kind < 8 ? kind % 6 : 4); return {ValueType::Number32, {bytes.begin(), bytes.end()}};
    case 1:
        // As the game stores a text: its bytes up to a final 0.
        std::erase(bytes, '\0');
        bytes.push_back('\0');
        return {ValueType::Text, {bytes.begin(), bytes.end()}};
    default: return {ValueType::Binary, {bytes.begin(), bytes.end()}};
    }
}

std::set<fs::path> everything() {
    std::set<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root(), ec), end; !ec && it != end; it.increment(ec))
        out.insert(it->path());
    return out;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a key file should hold: its values, its unreadable lines, and the path that wrote it last.
struct Expected {
    FileStore::Parsed parsed;
    std::string keyPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    fs::remove_all(root(), ec);
    fs::create_directories(root(), ec);
    FileStore store(root());
    std::map<fs::path, Expected> model;
    std::set<fs::path> freshTemps, staleTemps;
    kesfuzz::Taker in(data, size);

    for (int step = 0; step < 24 && in.size() > 0; ++step) {
        const std::uint8_t op = in.byte() % 5;
        const std::string key = keyPath(in);
        const std::optional<fs::path> file = store.fileFor(key);
        // A key named like another key's temporary file is no key the game has; leave them apart.
        if (file && (freshTemps.contains(*file) || staleTemps.contains(*file))) continue;
        if (file) {
            // Inside the root, part by part, whatever the key path held.
            const fs::path relative = file->lexically_relative(root());
            KES_FUZZ_CHECK(!relative.empty() && *relative.begin() != ".." &&
                           file->lexically_normal() == *file);
            for (const auto& part : relative) KES_FUZZ_CHECK(part != ".." && part != "." && !part.empty());
        }
        const std::set<fs::path> before = everything();
        if (op == 0) {
            const bool made = store.createKey(key);
            if (!file) {
                KES_FUZZ_CHECK(!made);
            } else if (made && !model.contains(*file)) {
                model[*file] = {FileStore::parse({}), key};
            }
            if (file)
                for (const auto& p : staleTemps)
                    if (p.string().starts_with(file->string() + ".")) KES_FUZZ_CHECK(!fs::exists(p, ec));
        } else if (op == 1) {
            const std::string name = bytesOf(in, 16);
            const StoredValue value = valueOf(in);
            const bool wrote = store.write(key, name, value);
            const bool valid = value.type != ValueType::Number32 || value.data.size() == 4;
            if (!file || !valid) KES_FUZZ_CHECK(!wrote);
            if (wrote) {
                Expected& e = model[*file];
                e.keyPath = key;
                auto same = std::find_if(e.parsed.entries.begin(), e.parsed.entries.end(),
                                         [&](const auto& entry) { return entry.name == name; });
                if (same != e.parsed.entries.end())
                    same->value = value;
                else
                    e.parsed.entries.push_back({name, value});
                KES_FUZZ_CHECK(fileText(*file) == FileStore::format(key, e.parsed));
            } else if (file && valid && model.contains(*file)) {
                // A key file that it could read is never refused (a folder where a file should be is).
                KES_FUZZ_CHECK(!fs::is_regular_file(*file, ec));
            }
        } else if (op == 2) {
            const std::string name = bytesOf(in, 16);
            const std::optional<StoredValue> read = store.read(key, name);
            std::optional<StoredValue> expected;
            if (file && model.contains(*file))
                for (const auto& entry : model[*file].parsed.entries)
                    if (entry.name == name) expected = entry.value;
            KES_FUZZ_CHECK(read.has_value() == expected.has_value());
            if (read) KES_FUZZ_CHECK(read->type == expected->type && read->data == expected->data);
        } else if (op == 3 && file && model.contains(*file) && fs::is_regular_file(*file, ec)) {
            // Edited by hand.
            const std::string text = bytesOf(in, 200);
            std::ofstream(*file, std::ios::binary | std::ios::trunc) << text;
            model[*file].parsed =
                FileStore::parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        } else if (op == 4 && file && model.contains(*file)) {
            // What an interrupted write leaves: a stale temporary file and one of another writer now.
            const std::string base = file->string() + "." + std::to_string(step % 10);
            const fs::path stale = base + "abczz", fresh = base + "fresh";
            if (!model.contains(stale) && !model.contains(fresh)) {
                std::ofstream(stale) << "half";
                std::ofstream(fresh) << "half";
                fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5), ec);
                freshTemps.insert(fresh);
                staleTemps.insert(stale);
            }
        }
        if (!file) KES_FUZZ_CHECK(everything() == before);
        if (op == 1 || op == 0)
            for (const auto& p : everything())
                if (fs::is_regular_file(p, ec) && !model.contains(p))
                    KES_FUZZ_CHECK(freshTemps.contains(p) || staleTemps.contains(p));
    }
    return 0;
}
