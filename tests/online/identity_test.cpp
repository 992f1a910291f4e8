// The machine identity, its text form, and the fingerprint values of a registration.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "online/fingerprint.h"
#include "online/machine_identity.h"
#include "platform/fake/fixed_system_info.h"
#include "platform/fake/memory_store.h"
#include "platform/posix/posix_system_info.h"

using namespace online;

namespace {

// Returns the raw bytes under the identity's key. A missing value and one without bytes both come
// back as an empty vector.
std::vector<std::uint8_t> storedId(platform::fake::MemoryStore& store) {
    auto v = store.read(MachineIdentity::keyPath, MachineIdentity::valueName);
    return v ? v->data : std::vector<std::uint8_t>{};
}

}  // namespace

// Two objects share one store and one system, which stands for two runs of the program on the same
// machine.
TEST(MachineIdentity, IsCreatedOnceAndReadBack) {
    platform::fake::MemoryStore store;
    platform::fake::FixedSystemInfo system;
    MachineIdentity first(store, system);
    first.ensure();
    auto stored = storedId(store);
    // The size is asserted first because std::equal takes its length from the stored bytes and
    // would read past the end of a 16-byte identity if there were more.
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), first.id().begin()));
    EXPECT_EQ(store.read(MachineIdentity::keyPath, MachineIdentity::valueName)->type,
              platform::ValueType::Binary);

    MachineIdentity second(store, system);  // the next run
    second.ensure();
    EXPECT_EQ(second.id(), first.id());
    // Equal identities alone would prove little if the fake hands out the same bytes each time.
    // The count shows that the second ensure read the store and drew no new bytes.
    EXPECT_EQ(system.randomCalls, 1);
}

TEST(MachineIdentity, ReplacesOnlyAnOverlongValueAndReadsAShorterOneIntoItsFront) {
    // The sizes lie on both sides of the 16-byte limit: 17 and 20 are replaced, while 16 and below
    // are kept, even the empty value.
    for (std::size_t size : {17u, 20u, 16u, 15u, 1u, 0u}) {
        platform::fake::MemoryStore store;
        platform::fake::FixedSystemInfo system;
        const std::vector<std::uint8_t> value(size, 0xAA);
        store.write(MachineIdentity::keyPath, MachineIdentity::valueName,
                    {platform::ValueType::Binary, value});
        MachineIdentity id(store, system);
        id.ensure();
        if (size > 16) {
            EXPECT_EQ(storedId(store).size(), 16u) << size;
            EXPECT_EQ(system.randomCalls, 1) << size;
            EXPECT_NE(id.id()[0], 0xAA) << size;
            continue;
        }
        EXPECT_EQ(storedId(store), value) << size << ": shared with other programs, left as it is";
        EXPECT_EQ(system.randomCalls, 0) << size;
        // A short value fills the front and the rest stays zero. With size 15, bytes 0 to 14 are
        // 0xAA and byte 15 is 0; with size 0 the whole identity is zero, and still no new one is
        // made.
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(id.id()[i], i < size ? 0xAA : 0) << size << " byte " << i;
    }
}

TEST(MachineIdentity, StaysZeroWithoutAStoreAndKeepsAnEarlierValue) {
    platform::fake::MemoryStore store;
    platform::fake::FixedSystemInfo system;
    MachineIdentity id(store, system);
    store.setUsable(false);
    id.ensure();
    EXPECT_EQ(id.text(), "00000000-0000-0000-0000-000000000000");
    store.setUsable(true);
    id.ensure();
    Guid known = id.id();
    // The same object now loses its store after having had an identity. A later ensure must not
    // reset it to zeros.
    store.setUsable(false);
    id.ensure();
    EXPECT_EQ(id.id(), known);
}

TEST(MachineIdentity, TextFormReadsTheGuidLayoutLittleEndian) {
    Guid id = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
               0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The first three groups are numbers with their low byte first, so 01 23 45 67 prints as
    // 67452301 and 89 AB as AB89. The last eight bytes print in stored order.
    EXPECT_EQ(guidText(id), "67452301-AB89-EFCD-0123-456789ABCDEF");
}

TEST(MachineIdentity, NewIdentitiesAreVersion4) {
    std::array<std::uint8_t, 16> ones;
    // With all bits set, the fixed bits must be forced to show: the version digit goes from F to
    // 4, and the variant digit from F (1111) to B (1011).
    ones.fill(0xFF);
    std::string text = guidText(makeRandomGuid(ones));
    EXPECT_EQ(text[14], '4');  // version nibble
    EXPECT_EQ(text[19], 'B');  // variant 10xx
    platform::posix::PosixSystemInfo real;
    // Two draws of 128 random bits are as good as certain to differ, so equal results mean a
    // broken source.
    EXPECT_NE(real.randomBytes16(), real.randomBytes16());
}

TEST(Fingerprint, ChecksumAgreesWithZlib) {
    std::string path = std::string(KES_SOURCE_DIR) + "/tests/online/fixtures/checksum_sample.bin";
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    ProgramChecksum sum = programChecksum(path);
    EXPECT_EQ(sum.length, bytes.size());
    EXPECT_EQ(sum.crc, ::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(Fingerprint, ChecksumOfAnEmptyOrMissingFile) {
    auto empty = std::filesystem::temp_directory_path() / "kes_online_empty.bin";
    std::ofstream(empty).close();
    ProgramChecksum sum = programChecksum(empty.string());
    EXPECT_EQ(sum.length, 0u);
    EXPECT_EQ(sum.crc, protocol::crc32Start);
    std::filesystem::remove(empty);
    sum = programChecksum("/nonexistent/kes/program");
    EXPECT_EQ(sum.length, 0u);
    EXPECT_EQ(sum.crc, protocol::crc32Start);
}

TEST(Fingerprint, OwnProgramPathIsThisTest) {
    platform::posix::PosixSystemInfo real;
    std::string path = real.programPath();
    // This ties the test to the name of its executable, so renaming the build target means
    // changing it here too.
    EXPECT_TRUE(path.ends_with("online_tests")) << path;
    EXPECT_GT(programChecksum(path).length, 0u);
}

TEST(Fingerprint, SystemDescriptionFollowsThePattern) {
    struct Case {
        const char* release;
        const char* machine;
        const char* text;
    } cases[] = {
        {"6.1.0-18-amd64", "x86_64", "CPU INTEL PENTIUM Ver 6.1 Build 0"},
        {"5.15.153", "i686", "CPU INTEL PENTIUM Ver 5.15 Build 153"},
        {"2.0.40", "i386", "CPU INTEL 386 Ver 2.0 Build 40"},
        {"2.2", "i486", "CPU INTEL 486 Ver 2.2 Build 0"},
        {"6.8.0-rc1", "aarch64", "CPU UNKNOWN Ver 6.8 Build 0"},
        {"", "", "CPU UNKNOWN Ver 0.0 Build 0"},
    };
    // The first two numbers of the release become the version and the third the build. A missing
    // number counts as 0, and text after a dash is ignored. An unlisted or empty machine name
    // gives UNKNOWN.
    for (const auto& c : cases) EXPECT_EQ(systemDescription({c.release, c.machine}), c.text) << c.release;
    platform::posix::PosixSystemInfo real;
    std::string own = systemDescription(real.osRelease());
    // The real machine differs from one host to the next, so just the fixed parts of the text are
    // checked.
    EXPECT_TRUE(own.starts_with("CPU ") && own.find(" Ver ") != std::string::npos) << own;
}

TEST(Fingerprint, SpeedCountCountsReadingsOfOneFullSecond) {
    platform::fake::FixedSystemInfo system;
    system.readsPerSecond = 100;  // the clock moves on every 100th reading
    std::int32_t count = speedCount(system);
    // Readings from t1 until the clock shows t1 + 2: one to two seconds' worth.
    EXPECT_GE(count, 100);
    // The whole second after t1 gives 100 readings, and what is left of the second in which t1 was
    // read adds up to 100 more.
    EXPECT_LE(count, 200);
}
