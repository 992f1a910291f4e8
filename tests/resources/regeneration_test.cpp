// The committed resources are exactly what the generator makes from the sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// Every file in both trees, byte for byte; a file on one side only is a difference too.
void expectSameTree(const fs::path& committed, const fs::path& fresh) {
    auto a = filesUnder(committed), b = filesUnder(fresh);
    EXPECT_EQ(a, b) << "the generator makes other files than are committed under " << committed;
    for (const auto& rel : a) {
        if (!b.count(rel)) continue;
        std::string x = slurp(committed / rel), y = slurp(fresh / rel);
        if (x == y) continue;
        std::size_t at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
        ADD_FAILURE() << rel << " differs from a fresh generation (first at byte " << at << "; committed " << x.size()
                      << " bytes, fresh " << y.size() << "): run resources/regenerate.sh and commit the result";
    }
}

TEST(Regeneration, CommittedResourcesMatchTheSources) {
    fs::path tmp = fs::temp_directory_path() / ("kes-resgen-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "generated");
    const std::string src = std::string(KES_SOURCE_DIR) + "/resources/src";
    const std::string cmd = std::string(KES_RESGEN) + " --src '" + src + "' --out '" + (tmp / "generated").string() +
                            "' --icons '" + (tmp / "icons").string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    expectSameTree(fs::path(KES_SOURCE_DIR) / "resources/generated", tmp / "generated");
    expectSameTree(fs::path(KES_SOURCE_DIR) / "resources/icons", tmp / "icons");
    fs::remove_all(tmp);
}

}  // namespace
