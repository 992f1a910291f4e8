// Damaged settings files read through the file store: what can be read comes back well formed,
// and a write keeps every line of the damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/posix/file_store.h"
#include "temp_dir.h"
#include "tests/mutations.h"

namespace fs = std::filesystem;
using platform::StoredValue;
using platform::ValueType;
using platform::posix::FileStore;

using shelltest::slurp;
using shelltest::TempDir;

namespace {

// Writes one good settings file, then damages it in many ways and runs the same check on each
// damaged copy. The check puts the bytes on disk, reads the known names through the store, parses
// the damaged bytes, writes one extra value and compares the file before and after. The copies
// share one file and one store object, so each check first puts its own bytes in place.
constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";
const char* const names[] = {"language", "lastLogin", "ID", "hasDisplayedInstructions", "probe"};

// Splits text into views without their line ends. One carriage return before the newline counts as
// part of the line end, so "a\r\r\n" gives "a\r"; a newline at the very end adds no empty line.
// The views point into `all`, which must outlive them.
std::vector<std::string_view> linesOf(std::string_view all) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(FileStoreRobustness, DamagedSettingsReadSafelyAndWritesKeepEveryLine) {
    TempDir dir;
    FileStore store(dir.path());
    ASSERT_TRUE(store.createKey(settingsKey));
    const fs::path file = *store.fileFor(settingsKey);
    ASSERT_TRUE(store.write(settingsKey, "language", {ValueType::Number32, {1, 0, 0, 0}}));
    // A quote, a backslash, a carriage return, a control byte and a byte above 0x7f put the hard
    // characters of a text value within reach of the damage.
    const std::string login = "some\"one\\@example.org\r\x01\xe5";
    StoredValue loginValue{ValueType::Text, {login.begin(), login.end()}};
    loginValue.data.push_back(0);
    ASSERT_TRUE(store.write(settingsKey, "lastLogin", loginValue));
    ASSERT_TRUE(store.write(settingsKey, "ID", {ValueType::Binary, {0x0a, 0x1b, 0xff, 0x00, 0x7f, 0x80}}));
    ASSERT_TRUE(store.write(settingsKey, "hasDisplayedInstructions", {ValueType::Number32, {0, 0, 0, 0}}));
    const std::string content = slurp(file);
    const std::string good = content + "# a note\n";

    auto check = [&](const std::string& bad) {
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << bad; }
        for (const char* name : names) {
            const auto value = store.read(settingsKey, name);
            if (!value) continue;
            if (value->type == ValueType::Number32) {
                EXPECT_EQ(value->data.size(), 4u) << name;
            }
            if (value->type == ValueType::Text) {
                ASSERT_FALSE(value->data.empty()) << name;
                EXPECT_EQ(value->data.back(), 0) << name;
            }
        }
        // Parsed from the bytes in memory, since the write below replaces the file; these are the
        // entries that must survive it.
        const auto before = FileStore::parse({reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()});
        ASSERT_TRUE(store.write(settingsKey, "probe", {ValueType::Number32, {7, 0, 0, 0}}));
        const std::string rewritten = slurp(file);
        const auto after =
            FileStore::parse({reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size()});
        // Every value read before is still there, and the probe was added.
        for (const auto& e : before.entries) {
            // The write replaces this value, so it may differ from before; it is checked against
            // the new number further down.
            if (e.name == "probe") continue;
            auto same = std::find_if(after.entries.begin(), after.entries.end(),
                                     [&](const auto& a) { return a.name == e.name; });
            ASSERT_NE(same, after.entries.end()) << e.name;
            EXPECT_EQ(same->value.type, e.value.type);
            EXPECT_EQ(same->value.data, e.value.data);
        }
        EXPECT_EQ(store.read(settingsKey, "probe")->data, (std::vector<std::uint8_t>{7, 0, 0, 0}));
        // Every line that is not a value, except the key's header line at the top, is kept as it is.
        const auto newLines = linesOf(rewritten);
        const auto oldLines = linesOf(bad);
        for (std::size_t i = 0; i < oldLines.size(); ++i) {
            const std::string_view line = oldLines[i];
            if (line.empty() || (i == 0 && line.front() == '[')) continue;
            // A line that parses to an entry on its own is a value and may be written anew in
            // another form; the loop above compared it by content. The remaining lines must turn
            // up again byte for byte.
            if (!FileStore::parse({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()})
                     .entries.empty())
                continue;
            EXPECT_NE(std::find(newLines.begin(), newLines.end(), line), newLines.end())
                << "line " << i << " lost: '" << line << "'";
        }
    };

    // Cuts the file at every length, from 0 (an empty file) up to the full size (no damage at
    // all).
    for (std::size_t n = 0; n <= good.size(); ++n) check(good.substr(0, n));
    kestest::Mutator mutator(1252);
    for (int trial = 0; trial < 300; ++trial) check(mutator.damage(good));
}
