// The settings files on the disk: something other than a file in a settings file's place is
// neither waited on nor overwritten.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/posix/file_store.h"

namespace {

TEST(FileStore, AFifoInPlaceOfTheSettingsIsPassedOverAtOnce) {
    const auto root =
        std::filesystem::path(KES_BINARY_DIR) / ("file_store_fifo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    platform::posix::FileStore store(root);
    const char* key = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";
    const auto file = store.fileFor(key);
    ASSERT_TRUE(file);
    std::filesystem::create_directories(file->parent_path());
    ASSERT_EQ(::mkfifo(file->c_str(), 0600), 0);
    // An open for reading would wait for a writer for ever: the alarm ends the test instead.
    ::alarm(10);
    EXPECT_FALSE(store.read(key, "language"));
    EXPECT_FALSE(
        store.write(key, "language", platform::StoredValue{platform::ValueType::Number32, {1, 0, 0, 0}}));
    ::alarm(0);
    struct stat st {};
    EXPECT_TRUE(::lstat(file->c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "left as it was";
    std::filesystem::remove_all(root);
}

}  // namespace
