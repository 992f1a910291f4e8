// The settings store: typed reads and writes with their defaults, and the key files on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "online/online_services.h"
#include "platform/fake/fixed_system_info.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_http_client.h"
#include "platform/posix/file_store.h"
#include "shell/settings_store.h"
#include "temp_dir.h"
#include "text/text_table.h"

namespace fs = std::filesystem;
using platform::StoredValue;
using platform::ValueType;
using platform::posix::FileStore;
using shell::SettingsStore;

using shelltest::slurp;
using shelltest::TempDir;

namespace {

// Checks the settings at two levels: `SettingsStore` over a store in memory, for typed reads and
// their defaults, and `FileStore` over real files in a temporary folder. Both levels pass values
// as a type with raw bytes, so a test can write bytes straight into the lower store and see what
// the typed read makes of them. A `SettingsStore` has to be opened on a key before it reads or
// writes, while `FileStore` is given the key in every call. The file tests also read or prepare
// the file by hand, which ties them to its line format.
constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";

// Stored text counts its terminating zero as data, so "abc" makes four bytes. Passing false builds
// text that lacks the zero, which a store can hold too.
StoredValue textValue(std::string_view t, bool terminated = true) {
    StoredValue v{ValueType::Text, {t.begin(), t.end()}};
    if (terminated) v.data.push_back(0);
    return v;
}

}  // namespace

TEST(SettingsStore, AbsentValuesReadAsZeroOrNothing) {
    platform::fake::MemoryStore memory;
    SettingsStore settings(memory);
    ASSERT_TRUE(settings.open(settingsKey));
    // A number that is absent and a stored 0 look the same to the caller. Only text can report
    // that it is absent, through an empty optional.
    EXPECT_EQ(settings.readInt("language"), 0);
    EXPECT_EQ(settings.readInt("hasDisplayedInstructions"), 0);
    EXPECT_FALSE(settings.readString("lastLogin"));
}

TEST(SettingsStore, UnusableKeyKeepsDefaultsAndStoresNothing) {
    platform::fake::MemoryStore memory;
    memory.setUsable(false);
    SettingsStore settings(memory);
    EXPECT_FALSE(settings.open(settingsKey));
    EXPECT_FALSE(settings.writeInt("language", 1));
    EXPECT_FALSE(settings.writeString("lastLogin", "someone"));
    // The store works again before the checks, so they show that the refused writes were dropped
    // and not kept for later. The settings object is not reopened in between.
    memory.setUsable(true);
    EXPECT_EQ(memory.valueCount(), 0u);
    EXPECT_EQ(settings.readInt("language"), 0);  // still closed
}

TEST(SettingsStore, NumbersRoundTripAndOverlongDataReadsZero) {
    platform::fake::MemoryStore memory;
    SettingsStore settings(memory);
    settings.open(settingsKey);
    ASSERT_TRUE(settings.writeInt("time", -5));
    EXPECT_EQ(settings.readInt("time"), -5);
    // The type is not examined, but data longer than the 4-byte area fails the query.
    memory.write(settingsKey, "short", {ValueType::Binary, {7, 1}});
    memory.write(settingsKey, "long", {ValueType::Binary, {1, 2, 3, 4, 5}});
    // The bytes count lowest first and the missing upper ones are zero: 7 + 1 * 256 = 263 = 0x107.
    EXPECT_EQ(settings.readInt("short"), 0x107);
    EXPECT_EQ(settings.readInt("long"), 0);
}

// The settings and the online part's "lastLogin" read one text by the same rule.
TEST(SettingsStore, TextMustFitTheBufferWithItsTerminator) {
    platform::fake::MemoryStore memory;
    SettingsStore settings(memory);
    settings.open(settingsKey);
    platform::fake::ScriptedHttpClient http;
    platform::fake::RecordingBrowser browser;
    platform::fake::FixedSystemInfo system;
    platform::fake::ScriptedDialogs dialogs;
    text::TextTable texts;
    // The online part is built over the same memory store, so it meets exactly the bytes written
    // for each case below.
    online::OnlineServices online({http, browser, system, memory, dialogs}, texts,
                                  online::Endpoints{"score.example", "web.example", "go.example"},
                                  protocol::ScrambleKey{1, 2, 3, 4, 5, 6, 7, 8});
    // The limit is 1024 bytes with the terminator included. 1023 characters fit with their zero,
    // and also without it, as there is still room for one. 1024 characters fail either way. The
    // size of the data decides, not the length of the text: five characters padded to 1025 bytes
    // are refused.
    struct Case {
        std::size_t length;
        bool terminated;
        std::size_t padTo;  // zero bytes after the text up to this size
        bool readable;
    } cases[] = {{0, true, 0, true},      {1023, true, 0, true},  {1023, false, 0, true},
                 {1024, false, 0, false}, {1024, true, 0, false}, {5000, true, 0, false},
                 {5, true, 1024, true},   {5, true, 1025, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " padded to " + std::to_string(c.padTo));
        StoredValue value = textValue(std::string(c.length, 'x'), c.terminated);
        // Padding only ever lengthens the data; a `padTo` of 0 leaves the value as it was built.
        if (value.data.size() < c.padTo) value.data.resize(c.padTo, 0);
        memory.write(settingsKey, "lastLogin", value);
        auto read = settings.readString("lastLogin");
        EXPECT_EQ(read.has_value(), c.readable);
        if (read) {
            EXPECT_EQ(read->size(), c.length);
        }
        // Has to run again after each write, as this is where the online part takes up the stored
        // name.
        online.prepareAtStartup();
        // The online part keeps at most 128 characters, so a text of 1023 is cut to its first 128.
        // An unreadable text has to give an empty name, even right after a case that set a long
        // one.
        EXPECT_EQ(online.record().userName, read ? read->substr(0, 128) : "");
    }
    // A text stops at its first zero byte.
    memory.write(settingsKey, "lastLogin", {ValueType::Text, {'a', 'b', 0, 'c', 0}});
    EXPECT_EQ(settings.readString("lastLogin"), "ab");
}

TEST(FileStore, KeyPathsMapBelowTheRootAndNeverLeaveIt) {
    FileStore store("/home/p/.config");
    // The leading `SOFTWARE` is dropped and each remaining part becomes a folder or file name
    // below the root.
    EXPECT_EQ(store.fileFor(settingsKey), fs::path("/home/p/.config/ovista/Kelvara_Energy_Saver"));
    EXPECT_EQ(store.fileFor("SOFTWARE\\o-vista\\ComputerID"), fs::path("/home/p/.config/o-vista/ComputerID"));
    // Refused are a key with nothing below `SOFTWARE`, an empty part, the parts "." and "..", and
    // parts holding a slash or a line break.
    for (const char* bad : {"SOFTWARE", "SOFTWARE\\..\\x", "SOFTWARE\\a\\\\b", "SOFTWARE\\a/b", "",
                            "SOFTWARE\\.", "SOFTWARE\\a\nb"})
        EXPECT_FALSE(store.fileFor(bad)) << bad;
    EXPECT_FALSE(FileStore("").fileFor(settingsKey));
}

TEST(FileStore, DefaultRootFollowsXdgConfigHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before `setenv` runs, since changing the environment may invalidate what
    // `getenv` returned.
    std::string keep = savedXdg ? savedXdg : "";
    setenv("XDG_CONFIG_HOME", "/tmp/kes-xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(FileStore::defaultRoot(), fs::path("/tmp/kes-xdg"));
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the rule says
    EXPECT_EQ(FileStore::defaultRoot(), fs::path("/home/player/.config"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(FileStore::defaultRoot(), fs::path("/home/player/.config"));
    // The variable is unset at this point, so it only needs putting back if it existed before.
    if (savedXdg) setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(FileStore, FreshRootCreatesTheKeyAndValuesRoundTrip) {
    TempDir dir;
    FileStore store(dir.path());
    ASSERT_TRUE(store.createKey(settingsKey));
    fs::path file = dir.path() / "ovista" / "Kelvara_Energy_Saver";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(store.read(settingsKey, "language"));

    // Holds what could break a quoted line: the quote, the backslash, a line break, bytes above
    // ASCII and a control character.
    std::string awkward = "a\"b\\c\r\nd\xe5\xe4\xf6\x01";
    ASSERT_TRUE(store.write(settingsKey, "language", {ValueType::Number32, {1, 0, 0, 0}}));
    ASSERT_TRUE(store.write(settingsKey, "lastLogin", textValue(awkward)));
    ASSERT_TRUE(store.write(settingsKey, "ID", {ValueType::Binary, {0, 0xff, 0x10}}));
    // The second write to the same name must replace the first line; the content checks below
    // depend on it.
    ASSERT_TRUE(store.write(settingsKey, "language", {ValueType::Number32, {0, 0, 0, 0}}));

    // A fresh store object reads what the file holds.
    FileStore again(dir.path());
    EXPECT_EQ(again.read(settingsKey, "language")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(again.read(settingsKey, "lastLogin")->data, textValue(awkward).data);
    EXPECT_EQ(again.read(settingsKey, "ID")->type, ValueType::Binary);
    EXPECT_EQ(again.read(settingsKey, "ID")->data, (std::vector<std::uint8_t>{0, 0xff, 0x10}));

    std::string content = slurp(file);
    EXPECT_NE(content.find("\"language\"=dword:00000000\n"), std::string::npos) << content;
    EXPECT_EQ(content.find("\"language\"=dword:00000001"), std::string::npos) << "one line per name";
    // Nothing but the key file is left behind: the temporary file was renamed over it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "ovista"), fs::directory_iterator()), 1);
    // Other users of the machine get no read access to the settings.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST(FileStore, CorruptFileReadsWhatIsReadableAndKeepsTheRest) {
    TempDir dir;
    fs::create_directories(dir.path() / "ovista");
    fs::path file = dir.path() / "ovista" / "Kelvara_Energy_Saver";
    {
        // The inner block closes the stream, so the text is on disk before the store reads it.
        std::ofstream out(file, std::ios::binary);
        // The literal is split because the hex escape would otherwise take in the "E" that
        // follows.
        out << "\x7f"
               "ELF garbage\n\"time\"=dword:0000002a\n\"language\"=dword:12\n\"x\"=\"open\n"
            << "# a note\n[stray]\n";
    }
    FileStore store(dir.path());
    // Hexadecimal 2a is 42, and the number comes back lowest byte first.
    EXPECT_EQ(store.read(settingsKey, "time")->data, (std::vector<std::uint8_t>{42, 0, 0, 0}));
    EXPECT_FALSE(store.read(settingsKey, "language"));  // too few digits
    EXPECT_FALSE(store.read(settingsKey, "x"));         // unterminated text

    // Writing an unrelated name makes the store rewrite the file, which is when unreadable lines
    // could get lost.
    ASSERT_TRUE(store.write(settingsKey, "hasDisplayedInstructions", {ValueType::Number32, {1, 0, 0, 0}}));
    std::string content = slurp(file);
    for (const char* kept : {"ELF garbage", "\"language\"=dword:12", "\"x\"=\"open",
                             "\"time\"=dword:0000002a", "\n# a note\n", "\n[stray]\n"})
        EXPECT_NE(content.find(kept), std::string::npos) << kept;
}

TEST(FileStore, UnreadableLinesSurviveRewritesByteForByte) {
    TempDir dir;
    FileStore store(dir.path());
    fs::path file = *store.fileFor(settingsKey);
    // The store has created nothing yet, so the folder must exist before the file can be placed in
    // it.
    fs::create_directories(file.parent_path());
    // Each is unreadable only for its ending: one carriage return is a line end, two are not.
    const std::string damaged = "\"time\"=dword:0000002a\r\r\n\"lastLogin\"=\"a\"\r\r\n\"x\"=dword:1\r\n";
    { std::ofstream(file, std::ios::binary) << damaged; }
    // Several rounds, each with a new value, because every rewrite starts from the result of the
    // one before; a carriage return lost or added per round would show.
    for (std::uint8_t round = 1; round <= 3; ++round) {
        ASSERT_TRUE(store.write(settingsKey, "language", {ValueType::Number32, {round, 0, 0, 0}}));
        EXPECT_FALSE(store.read(settingsKey, "time")) << "round " << int(round);
        EXPECT_FALSE(store.read(settingsKey, "lastLogin")) << "round " << int(round);
        std::string content = slurp(file);
        // The three lines must stand together unchanged and begin on a line of their own.
        EXPECT_NE(content.find("\n" + damaged), std::string::npos) << content;
    }
}

TEST(FileStore, UnusableLocationFailsQuietly) {
    TempDir dir;
    fs::path blocker = dir.path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    FileStore store(blocker);  // the root is a plain file: nothing can be created below it
    EXPECT_FALSE(store.createKey(settingsKey));
    EXPECT_FALSE(store.write(settingsKey, "language", {ValueType::Number32, {1, 0, 0, 0}}));
    EXPECT_FALSE(store.read(settingsKey, "language"));

    // Through the settings store: defaults, no error.
    SettingsStore settings(store);
    EXPECT_FALSE(settings.open(settingsKey));
    EXPECT_EQ(settings.readInt("language"), 0);
    EXPECT_FALSE(settings.readString("lastLogin"));
}

TEST(FileStore, RefusesNumbersOfTheWrongSizeAndOversizedFiles) {
    TempDir dir;
    FileStore store(dir.path());
    // A `Number32` must carry exactly four bytes; two are refused, not filled up with zeros.
    EXPECT_FALSE(store.write(settingsKey, "time", {ValueType::Number32, {1, 2}}));
    fs::path file = *store.fileFor(settingsKey);
    fs::create_directories(file.parent_path());
    // One byte above the limit is the smallest file that counts as oversized.
    std::ofstream(file) << std::string(FileStore::maxFileSize + 1, '#');
    EXPECT_FALSE(store.read(settingsKey, "time"));
    // An oversized file is not ours to replace.
    EXPECT_FALSE(store.write(settingsKey, "time", {ValueType::Number32, {1, 0, 0, 0}}));
    EXPECT_EQ(fs::file_size(file), FileStore::maxFileSize + 1);
}
