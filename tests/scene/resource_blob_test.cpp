// Resource blobs: lookup order, file fallback and reads that never leave the data.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/fake/memory_resources.h"
#include "scene/resource_blob.h"

namespace {

std::string tempFile(const char* name, const std::string& contents) {
    std::string path = std::string(KES_BINARY_DIR) + "/" + name;
    // Binary mode keeps the contents byte for byte, so the sizes checked by the tests hold on
    // every platform. The caller removes the file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(ResourceBlob, ResourceFirstThenFile) {
    platform::fake::MemoryResources resources;
    resources.add(platform::ResourceType::RcData, 393, {1, 2, 3});
    resources.add(platform::ResourceType::RcData, "song", {4});

    scene::ResourceBlob blob;
    EXPECT_FALSE(blob.currentPointer());
    ASSERT_TRUE(blob.load(resources, 393));
    EXPECT_TRUE(blob.resourceBacked());
    EXPECT_EQ(blob.size(), 3u);
    // A resource-backed blob points at the provider's own bytes instead of a copy, so the provider
    // must stay alive while the blob uses them.
    EXPECT_EQ(blob.data(), resources.find(platform::ResourceType::RcData, 393)->data());

    ASSERT_TRUE(blob.load(resources, "song"));
    EXPECT_EQ(blob.size(), 1u);

    const std::string path = tempFile("blob_test_file.bin", "abc");
    // No resource has this name, so the lookup falls through to the file system.
    ASSERT_TRUE(blob.load(resources, path));
    EXPECT_FALSE(blob.resourceBacked());
    EXPECT_EQ(blob.size(), 3u);
    EXPECT_EQ(*blob.currentPointer(), 'a');

    // Failures leave what was loaded.
    EXPECT_FALSE(blob.load(resources, 999));
    EXPECT_FALSE(blob.load(resources, "no/such/file"));
    const std::string empty = tempFile("blob_test_empty.bin", "");
    // An empty file counts as a failure, not as a blob of size 0.
    EXPECT_FALSE(blob.loadFile(empty));
    EXPECT_EQ(blob.size(), 3u);
    EXPECT_EQ(*blob.currentPointer(), 'a');
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

TEST(ResourceBlob, ReadsStopAtTheEnd) {
    scene::ResourceBlob blob;
    const std::uint8_t bytes[] = {0x12, 0x34, 'v', 'm', 'q', 0, 0xAB};
    ASSERT_TRUE(blob.loadBytes(bytes));
    // The high byte comes first: 0x12, 0x34 gives 0x1234.
    EXPECT_EQ(blob.readU16(), 0x1234);
    EXPECT_FALSE(blob.matchText("vmq/rle"));
    EXPECT_FALSE(blob.matchText("vm"));  // its zero byte must match too
    // A failed match consumes nothing, so another text can be tried at the same place.
    EXPECT_EQ(blob.position(), 2u);
    EXPECT_TRUE(blob.matchText("vmq"));
    // Three letters and the closing zero: 2 + 4 = 6.
    EXPECT_EQ(blob.position(), 6u);
    EXPECT_EQ(blob.readU16(), 0xAB00);  // the missing byte reads as 0
    EXPECT_EQ(blob.position(), 7u);
    EXPECT_FALSE(blob.matchText(""));
    blob.rewind();
    // Skipping stops at the end of the data: 100 from the start gives 7.
    blob.skip(100);
    EXPECT_EQ(blob.position(), 7u);
    EXPECT_TRUE(blob.remaining().empty());
}
