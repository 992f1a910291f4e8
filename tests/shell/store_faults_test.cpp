// The key files under faults: writers killed at any moment, a full disk, a file-size limit, and
// the temporary files that interrupted writes leave behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "platform/posix/file_store.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using platform::StoredValue;
using platform::ValueType;
using platform::posix::FileStore;

using shelltest::slurp;
using shelltest::TempDir;

namespace {

// Interrupts or starves writes to a key file and checks that the old content or a complete new one
// is there afterwards. Writers that may die run in forked child processes, while the parent waits
// for them and then inspects the folder. The full-disk test mounts its own small file system and
// is skipped where that is not permitted. The last test plants leftover temporary files and checks
// which of them opening the key clears away.
constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";

StoredValue text(const std::string& t) {
    StoredValue v{ValueType::Text, {t.begin(), t.end()}};
    v.data.push_back(0);
    return v;
}

// Gives bare file names as a set, so a folder's content can be compared without regard to the
// order in which it is listed.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// The only contents a key file may have while writers of `lastLogin` = 3000 times one letter
// come and go: one such value, whole.
bool isOneWholeWrite(const std::string& content) {
    auto parsed = FileStore::parse({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    // One entry and no unreadable line: a half-written or doubled file fails here.
    if (parsed.entries.size() != 1 || !parsed.unreadable.empty() || parsed.entries[0].name != "lastLogin")
        return false;
    const auto& d = parsed.entries[0].value.data;
    // 3000 letters and the terminating zero.
    if (d.size() != 3001 || d.back() != 0) return false;
    // Compares each letter with the first and stops before the zero, so a mix of two writers'
    // values is caught.
    for (std::size_t i = 1; i + 1 < d.size(); ++i)
        if (d[i] != d[0]) return false;
    // Formatting the parsed entry must give the same bytes again, which also catches stray content
    // that the parser would let pass.
    return content == FileStore::format(settingsKey, parsed);
}

// Runs `body` in a child process and returns its wait status.
template <class Body>
int inChild(Body body) {
    pid_t pid = ::fork();
    // _exit skips destructors and exit handlers, so the child cannot remove the parent's temporary
    // folder or carry on with the tests.
    if (pid == 0) _exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A tmpfs of a few pages mounted for the test, so the disk really fills up.
class SmallDisk {
public:
    SmallDisk() {
        // The mount covers the temporary folder itself, so paths below path() lie on the small
        // disk. Without the needed rights it fails, and the reason is kept for the skip message.
        if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0700") == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        // Runs before `dir_` is destroyed, so the folder is no longer a mount point when it is
        // removed. MNT_DETACH lets the unmount succeed even if something there is still open.
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const fs::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    bool mounted_ = false;
    std::string error_;
};

}  // namespace

TEST(StoreFaults, AKilledWriterLeavesTheOldFileOrTheNewOneWhole) {
    TempDir dir;
    FileStore store(dir.path());
    // Gives the first round a whole old value to find, even if its writer is killed before it
    // writes.
    ASSERT_TRUE(store.write(settingsKey, "lastLogin", text(std::string(3000, 'a'))));
    const fs::path file = *store.fileFor(settingsKey);
    std::mt19937 random(12);
    std::set<char> seen;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 150; ++round) {
        pid_t pid = ::fork();
        if (pid == 0) {
            FileStore writer(dir.path());
            // Never ends by itself; only the kill stops it. The letter changes with every write
            // and wraps after z: round 25 with i = 2 gives 27 % 26 = 1, which is 'b'.
            for (int i = 0;; ++i)
                writer.write(settingsKey, "lastLogin",
                             text(std::string(3000, static_cast<char>('a' + (round + i) % 26))));
        }
        ASSERT_GT(pid, 0);
        // Waits 0 to 19999 microseconds, so that the kills land at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Read only after waitpid, when the writer is gone and can no longer change the file.
        const std::string content = slurp(file);
        ASSERT_TRUE(isOneWholeWrite(content)) << "round " << round << ": " << content.size() << " bytes";
        // Skips the equals sign and the opening quote to reach the first letter of the value.
        seen.insert(content[content.find('=') + 2]);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("150 killed writers in %.2f s, %zu different values found whole\n", seconds, seen.size());
    // The starting value alone gives one letter; a second one proves that some writer replaced the
    // file.
    EXPECT_GT(seen.size(), 1u) << "the writers were killed before they wrote anything";
}

TEST(StoreFaults, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.error() << "); needs root";
    FileStore store(disk.path());
    ASSERT_TRUE(store.write(settingsKey, "lastLogin", text("before")));
    const fs::path file = *store.fileFor(settingsKey);
    const std::string before = slurp(file);
    {
        // Fill every page that is left.
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(512, 'f');
        // 64 blocks of 512 bytes are 32 KiB, twice the size of the disk. Flushing each block makes
        // a failed write show in the stream state, which ends the loop.
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size()), filler.flush();
    }
    EXPECT_FALSE(store.write(settingsKey, "lastLogin", text(std::string(3000, 'x'))));
    EXPECT_EQ(slurp(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"Kelvara_Energy_Saver"}))
        << "no temporary file left";

    // Frees the pages again: the same write now succeeds, so the failed one left the store usable.
    fs::remove(disk.path() / "filler");
    EXPECT_TRUE(store.write(settingsKey, "lastLogin", text(std::string(3000, 'x'))));
    EXPECT_TRUE(isOneWholeWrite(slurp(file)));
}

TEST(StoreFaults, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
    TempDir dir;
    FileStore store(dir.path());
    ASSERT_TRUE(store.write(settingsKey, "lastLogin", text("before")));
    const fs::path file = *store.fileFor(settingsKey);
    const std::string before = slurp(file);
    // Done in a child because the limit would otherwise hold for the whole test program, and
    // because going over it raises SIGXFSZ, which ends a process by default.
    int status = inChild([&] {
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileStore limited(dir.path());
        // Success is the wrong answer here and becomes exit status 1; a reported failure gives 0.
        return limited.write(settingsKey, "lastLogin", text(std::string(100, 'x'))) ? 1 : 0;
    });
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report its failure";
    EXPECT_EQ(slurp(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), (std::set<std::string>{"Kelvara_Energy_Saver"}))
        << "no temporary file left";
}

TEST(StoreFaults, OpeningTheKeyRemovesStaleTemporaryFilesOfOurOwnOnly) {
    TempDir dir;
    FileStore store(dir.path());
    ASSERT_TRUE(store.createKey(settingsKey));
    const fs::path folder = store.fileFor(settingsKey)->parent_path();
    // Old enough to count as left behind; files without this time are fresh and may belong to a
    // writer still at work.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    struct Case {
        const char* name;
        bool stale;
        bool removed;
    };
    // Removal needs all of these at once: this key's file name, a dot, exactly six letters or
    // digits as mkstemp makes them, and an old time. Each kept file breaks just one of the
    // conditions.
    const Case cases[] = {
        {"Kelvara_Energy_Saver.a1B2c3", true, true},    // an interrupted write of ours
        {"Kelvara_Energy_Saver.Zz9Yy8", false, false},  // a write that may be running right now
        {"Kelvara_Energy_Saver.notes", true, false},    // five characters: not mkstemp's
        {"Kelvara_Energy_Saver.a1B2c3.bak", true, false},
        {"Kelvara_Energy_Saver.a1-2c3", true, false},
        {"Other_Game.a1B2c3", true, false},
    };
    for (const auto& c : cases) {
        // The stream closes within this statement, so the time set on the next line is not
        // overwritten by a late write.
        std::ofstream(folder / c.name) << "partial";
        if (c.stale) fs::last_write_time(folder / c.name, old);
    }
    FileStore reopened(dir.path());
    // Opening the key is what triggers the clearing; the files were planted after the first
    // createKey.
    ASSERT_TRUE(reopened.createKey(settingsKey));
    for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(folder / "Kelvara_Energy_Saver"));
}
