// Key files under the configuration folder, parsed from bytes and replaced atomically.
#include "platform/posix/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace platform::posix {

namespace {

// Stores named values in one text file per key, with the key path mapped to a file path below a
// root folder. A read loads and parses the whole file; a write parses it, changes one entry,
// formats everything again and swaps the new file in by rename. parseLine and format are two
// halves of one line syntax and must change together. Lines that cannot be parsed travel along in
// Parsed::unreadable so that a rewrite keeps them. Each read and write starts from the file on
// disk, not from an earlier result.
constexpr char hexDigits[] = "0123456789abcdef";

// Takes both cases, although the writer produces lower case. -1 marks any other character, and
// callers test for it before combining digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Quoted text: backslash and quote escaped, control bytes and DEL as \xHH; other bytes as they
// are (the texts are Windows-1252).
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            // A newline becomes \x0a, for instance. This keeps an entry on one line, which parse
            // relies on when it splits the file at newlines.
            out += "\\x";
            out += hexDigits[u >> 4];
            out += hexDigits[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Reads a quoted text at `pos`; on success `pos` is just past the closing quote.
std::optional<std::string> readQuoted(std::string_view line, std::size_t& pos) {
    if (pos >= line.size() || line[pos] != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = pos + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            // `pos` moves only here, so a failed read leaves the caller's position unchanged.
            pos = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape and makes the text invalid.
        if (++i >= line.size()) return std::nullopt;
        if (line[i] == '\\' || line[i] == '"') {
            out += line[i];
        } else if (line[i] == 'x' && i + 2 < line.size() && hexValue(line[i + 1]) >= 0 &&
                   hexValue(line[i + 2]) >= 0) {
            // For \x41 this gives 4 * 16 + 1 = 65, the letter A. The two digits are skipped below
            // and the loop steps on to the next character.
            out += static_cast<char>(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Accepts a quoted name, an equals sign and one of three values: dword: with eight hex digits,
// hex: with comma-separated byte pairs, or a quoted text. No blanks are allowed between the parts,
// and leftovers at the end make the line unreadable, so that parse keeps it as it is rather than
// dropping part of it.
std::optional<FileStore::Entry> parseLine(std::string_view line) {
    std::size_t pos = 0;
    auto name = readQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != '=') return std::nullopt;
    std::string_view rest = line.substr(pos + 1);
    // Starts out as Binary, so the hex branch below only has to fill in the data.
    FileStore::Entry entry{*name, {ValueType::Binary, {}}};

    if (rest.starts_with("dword:")) {
        std::string_view digits = rest.substr(6);
        if (digits.size() != 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : digits) {
            int h = hexValue(c);
            if (h < 0) return std::nullopt;
            v = v * 16 + static_cast<std::uint32_t>(h);
        }
        entry.value.type = ValueType::Number32;
        // Stored low byte first whatever the machine's own order: dword:0000012c is 300 and
        // becomes the bytes 2c 01 00 00. format puts them together in the same order.
        entry.value.data = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        return entry;
    }
    if (rest.starts_with("hex:")) {
        std::string_view bytes = rest.substr(4);
        // With 0a,ff the first pair moves i to 2, the comma moves it to 3, and the second pair
        // ends the loop at 5. An empty list is valid and gives a value without bytes.
        for (std::size_t i = 0; i < bytes.size();) {
            if (i + 1 >= bytes.size() || hexValue(bytes[i]) < 0 || hexValue(bytes[i + 1]) < 0)
                return std::nullopt;
            entry.value.data.push_back(
                static_cast<std::uint8_t>(hexValue(bytes[i]) * 16 + hexValue(bytes[i + 1])));
            i += 2;
            if (i < bytes.size()) {
                // A comma must be followed by something, so a list ending in a comma is refused.
                if (bytes[i] != ',' || i + 1 == bytes.size()) return std::nullopt;
                ++i;
            }
        }
        return entry;
    }
    std::size_t at = 0;
    auto text = readQuoted(rest, at);
    if (!text || at != rest.size()) return std::nullopt;
    entry.value.type = ValueType::Text;
    entry.value.data.assign(text->begin(), text->end());
    // Text values carry a terminating zero in memory but not in the file; format takes it off
    // again.
    entry.value.data.push_back(0);
    return entry;
}

// Each part becomes a file or folder name, so it must not be able to leave the root or add levels
// of its own. An empty part, as from a doubled backslash, is refused as well.
bool validPart(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Opened without waiting and read only as a regular file: a FIFO or a device in a settings
// file's place would otherwise hold the start in open() or read().
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= FileStore::maxFileSize) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// The temporary file of a write is the key file's name, a dot and mkstemp's six characters.
constexpr std::size_t tempSuffix = 6;

bool isTempOf(const std::string& candidate, const std::string& keyFile) {
    // For a key file named Game the candidate must have 4 + 1 + 6 = 11 characters: Game.a1B2c3
    // matches, Game.bak does not.
    if (candidate.size() != keyFile.size() + 1 + tempSuffix || !candidate.starts_with(keyFile) ||
        candidate[keyFile.size()] != '.')
        return false;
    return std::all_of(candidate.end() - tempSuffix, candidate.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A write takes milliseconds; a temporary file this old was left by a write that was cut short.
// A younger one may belong to another copy of the game writing at this moment.
constexpr auto staleAfter = std::chrono::minutes(1);

// Tidies up in the key file's folder only, and only names made from this key file. Errors are
// swallowed, because failing to tidy must not fail the caller's operation.
void removeStaleTempFiles(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string name = file.filename().string();
    const auto now = std::filesystem::file_time_type::clock::now();
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!isTempOf(it->path().filename().string(), name) || !it->is_regular_file(ec)) continue;
        auto written = it->last_write_time(ec);
        // A file dated in the future has a negative age and is therefore kept.
        if (!ec && now - written > staleAfter) std::filesystem::remove(it->path(), ec);
    }
}

// After a rename only the folder's entry knows the new file; without this a crash can bring
// back the old one or none.
void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already happened by now, so a folder that cannot be opened is not reported as
    // a failed write.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `content` to a temporary file beside `file`, flushes it to disk, renames it over `file`
// and flushes the folder.
bool replaceFile(const std::filesystem::path& file, const std::string& content) {
    // mkstemp overwrites the six X characters in place, so afterwards `tmp` holds the real name
    // for the rename or the unlink.
    std::string tmp = file.string() + "." + std::string(tempSuffix, 'X');
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const char* p = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interruption by a signal before anything was written is simply tried again.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The content must be on disk before the rename; otherwise a crash could leave the key's name
    // on an empty or partial file.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // Replaces an existing file in one step, so a reader opening the key finds the old content or
    // the new, not a mixture.
    if (ok && ::rename(tmp.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

}  // namespace

// Ignoring the signal applies to the whole process, so file writes elsewhere in the program are
// affected too.
FileStore::FileStore(std::filesystem::path root) : root_(std::move(root)) {
    // Past a file-size limit the default action of SIGXFSZ ends the process in the middle of a
    // write; ignored, the write fails with EFBIG, which a write already handles.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Relative values in either variable are passed over. With neither usable the path is empty, and a
// store with an empty root refuses every key in fileFor.
std::filesystem::path FileStore::defaultRoot() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config";
    return {};
}

// Turns a backslash-separated key path into a file path: Software\Foo\Bar becomes Foo/Bar under
// the root. Nullopt for an empty root, an invalid part or a path with nothing left after the
// leading Software.
std::optional<std::filesystem::path> FileStore::fileFor(std::string_view keyPath) const {
    if (root_.empty()) return std::nullopt;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The <= lets a trailing backslash yield one last empty part, which validPart then refuses, as
    // it does for an empty key path.
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        parts.push_back(keyPath.substr(start, end - start));
        start = end + 1;
    }
    if (!parts.empty()) {
        std::string first(parts.front());
        // Only this first part is compared without regard to case; the others keep their spelling
        // and so name different files on a case-sensitive file system.
        for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (first == "SOFTWARE") parts.erase(parts.begin());
    }
    if (parts.empty()) return std::nullopt;
    std::filesystem::path file = root_;
    for (auto part : parts) {
        if (!validPart(part)) return std::nullopt;
        file /= std::string(part);
    }
    return file;
}

// Splits at newlines and sorts the lines into entries and unreadable ones. The last line counts
// even without a newline, and blank lines are dropped.
FileStore::Parsed FileStore::parse(std::span<const std::uint8_t> bytes) {
    Parsed parsed;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view raw = all.substr(start, end - start);
        start = end + 1;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The key's header is written anew on every write. Any other line that is not a value,
        // a note or a damaged header among them, is kept, or the next write would lose it.
        const bool header = first && !line.empty() && line.front() == '[';
        // Cleared by a blank line too, so a header is recognised only on the very first line; a
        // later line in brackets is kept as unreadable.
        first = false;
        if (line.empty() || header) continue;
        if (auto entry = parseLine(line)) {
            // Names are compared exactly. When one occurs twice the later value wins but takes the
            // earlier one's place, so a rewrite leaves a single line for it.
            auto same = std::find_if(parsed.entries.begin(), parsed.entries.end(),
                                     [&](const Entry& e) { return e.name == entry->name; });
            if (same != parsed.entries.end())
                *same = std::move(*entry);
            else
                parsed.entries.push_back(std::move(*entry));
        } else {
            // With its carriage return: a line damaged only by a second one must stay damaged.
            parsed.unreadable.emplace_back(raw);
        }
    }
    return parsed;
}

// The reverse of parse, with the header taken from `keyPath` as the caller spelled it.
std::string FileStore::format(std::string_view keyPath, const Parsed& parsed) {
    std::string out = "[";
    out += keyPath;
    out += "]\n";
    for (const auto& e : parsed.entries) {
        appendQuoted(out, e.name);
        out += '=';
        const auto& d = e.value.data;
        switch (e.value.type) {
        case ValueType::Number32: {
            // Needs four bytes. parseLine makes exactly four, and FileStore::write refuses a
            // number of any other size.
            std::uint32_t v = static_cast<std::uint32_t>(d[0]) | static_cast<std::uint32_t>(d[1]) << 8 |
                              static_cast<std::uint32_t>(d[2]) << 16 | static_cast<std::uint32_t>(d[3]) << 24;
            out += "dword:";
            // Goes from the highest digit to the lowest and always gives eight, as parseLine
            // demands: 300 becomes 0000012c.
            for (int shift = 28; shift >= 0; shift -= 4) out += hexDigits[(v >> shift) & 15];
            break;
        }
        case ValueType::Text: {
            std::string_view text(reinterpret_cast<const char*>(d.data()), d.size());
            // Takes off one zero at most; further ones belong to the text and are written as \x00.
            if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
            appendQuoted(out, text);
            break;
        }
        case ValueType::Binary:
            out += "hex:";
            for (std::size_t i = 0; i < d.size(); ++i) {
                if (i) out += ',';
                out += hexDigits[d[i] >> 4];
                out += hexDigits[d[i] & 15];
            }
            break;
        }
        out += '\n';
    }
    // These lines end up after the entries, in their own order, wherever they stood before.
    for (const auto& line : parsed.unreadable) {
        out += line;
        out += '\n';
    }
    return out;
}

bool FileStore::createKey(std::string_view keyPath) {
    auto file = fileFor(keyPath);
    if (!file) return false;
    std::error_code ec;
    // An existing key keeps its contents, and the call succeeds only if its path is a regular file
    // rather than, say, a folder.
    if (std::filesystem::exists(*file, ec)) {
        removeStaleTempFiles(*file);
        return std::filesystem::is_regular_file(*file, ec);
    }
    std::filesystem::create_directories(file->parent_path(), ec);
    removeStaleTempFiles(*file);
    if (ec) return false;
    // An empty Parsed gives a file holding nothing but the header line.
    return replaceFile(*file, format(keyPath, {}));
}

std::optional<StoredValue> FileStore::read(std::string_view keyPath, std::string_view name) {
    auto file = fileFor(keyPath);
    if (!file) return std::nullopt;
    auto bytes = readFile(*file);
    if (!bytes) return std::nullopt;
    // Binding the loop to the member keeps the temporary Parsed alive until the loop ends, so its
    // value can be moved out.
    for (auto& e : parse(*bytes).entries)
        if (e.name == name) return std::move(e.value);
    return std::nullopt;
}

bool FileStore::write(std::string_view keyPath, std::string_view name, const StoredValue& value) {
    // format reads four bytes of a number without checking, so a wrong size has to be stopped
    // here.
    if (value.type == ValueType::Number32 && value.data.size() != 4) return false;
    auto file = fileFor(keyPath);
    if (!file) return false;
    std::error_code ec;
    Parsed parsed;
    if (std::filesystem::exists(*file, ec)) {
        auto bytes = readFile(*file);
        if (!bytes) return false;  // too large or unreadable: leave it alone
        // The other entries and the unreadable lines come along, because the file is replaced as a
        // whole.
        parsed = parse(*bytes);
    } else {
        std::filesystem::create_directories(file->parent_path(), ec);
        if (ec) return false;
    }
    auto same = std::find_if(parsed.entries.begin(), parsed.entries.end(),
                             [&](const Entry& e) { return e.name == name; });
    // A known name is changed in place and keeps its position in the file; a new one goes to the
    // end.
    if (same != parsed.entries.end())
        same->value = value;
    else
        parsed.entries.push_back({std::string(name), value});
    return replaceFile(*file, format(keyPath, parsed));
}

}  // namespace platform::posix
