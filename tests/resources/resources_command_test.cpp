// kes-tool resources: the listing, the extraction and the contact sheets agree with the linked table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "resources/embedded.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status;
    std::string out;
};

// Runs the tool through a shell and collects its standard output; standard error is dropped. The
// status is the exit code, or -1 when the pipe could not be opened or the child did not exit
// normally. args goes into the command line unquoted, so a space in it separates two arguments.
ToolRun tool(const std::string& args) {
    std::string cmd = std::string(KES_TOOL) + " resources " + args + " 2>/dev/null";
    ToolRun r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child and returns a wait status rather than the exit code, so
    // WEXITSTATUS has to extract it, and that is meaningful only when WIFEXITED holds.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class ResourcesCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("kes-resources-cmd-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ResourcesCommand, ListsEveryLinkedResourceWithItsSize) {
    ToolRun r = tool("list");
    ASSERT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string type, id;
    std::size_t size = 0, count = 0;
    const auto entries = resources::embedded().list();
    // Stops at the end or at the first line that does not parse, so the count check after the loop
    // is what catches a listing cut short. The tool must also keep the table's order, since
    // entries are compared by position.
    while (lines >> type >> id >> size) {
        ASSERT_LT(count, entries.size());
        const auto& e = entries[count++];
        EXPECT_EQ(type, platform::resourceTypeName(e.type));
        // A negative id marks a resource that is listed by its name.
        EXPECT_EQ(id, e.id >= 0 ? std::to_string(e.id) : e.name);
        EXPECT_EQ(size, e.bytes.size()) << type << " " << id;
    }
    EXPECT_EQ(count, entries.size());
}

TEST_F(ResourcesCommand, ExtractsTheBytesExactlyAsLinked) {
    for (const auto& [type, id] :
         {std::pair{"RCDATA", 393}, std::pair{"WAVE", 386}, std::pair{"BITMAP", 141}}) {
        fs::path file = dir / (std::string(type) + std::to_string(id));
        ASSERT_EQ(
            tool(std::string("extract ") + type + " " + std::to_string(id) + " " + file.string()).status, 0);
        std::ifstream f(file, std::ios::binary);
        std::string got{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        auto want = resources::embedded().find(*platform::resourceTypeFromName(type), id);
        ASSERT_TRUE(want.has_value());
        EXPECT_EQ(got, std::string(want->begin(), want->end())) << type << " " << id;
    }
}

TEST_F(ResourcesCommand, RefusesWhatIsNotLinkedAndLeavesNoFile) {
    fs::path file = dir / "x";
    // 386 is linked as a WAVE, so the type has to match as well as the number.
    EXPECT_EQ(tool("extract SOUND 386 " + file.string()).status, 1);
    EXPECT_EQ(tool("extract WAVE 390 " + file.string()).status, 1);
    EXPECT_EQ(tool("extract RCDATA 393").status, 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(tool("extract WAVE 386 " + (dir / "no-such-dir" / "x").string()).status, 1);
}

TEST_F(ResourcesCommand, WritesOneSheetPerResource) {
    ASSERT_EQ(tool("sheet --out " + dir.string()).status, 0);
    for (const auto& e : resources::embedded().list()) {
        std::string name = std::string(platform::resourceTypeName(e.type)) + "-" +
                           (e.id >= 0 ? std::to_string(e.id) : e.name) + ".png";
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
}

}  // namespace
