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

// Runs the resource generator as a separate process and judges it by its exit status, its messages
// and the files it leaves. One test generates everything into a temporary folder and compares that
// with the committed trees; the other plants one mistake at a time in a copy of the sources and
// expects a refusal. slurp and filesUnder read both sides of each comparison, and a file that
// cannot be opened reads as an empty string. The build has to define KES_SOURCE_DIR and
// KES_RESGEN, the paths of the source tree and the generator.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Names are kept relative to the root, so trees in different places compare equal. A missing root
// gives an empty set, where the directory iterator would throw. Folders are not listed, so an
// empty one makes no difference.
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
    // Does not stop at a difference in names: the files found on both sides are still compared
    // below.
    EXPECT_EQ(a, b) << "the generator makes other files than are committed under " << committed;
    for (const auto& rel : a) {
        if (!b.count(rel)) continue;
        std::string x = slurp(committed / rel), y = slurp(fresh / rel);
        if (x == y) continue;
        // Finds the first differing byte for the message. If one file is the beginning of the
        // other, the count stops at the shorter length: abc against abcd reports byte 3.
        std::size_t at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
        ADD_FAILURE() << rel << " differs from a fresh generation (first at byte " << at << "; committed "
                      << x.size() << " bytes, fresh " << y.size()
                      << "): run resources/regenerate.sh and commit the result";
    }
}

TEST(ResourceRegeneration, CommittedResourcesMatchTheSources) {
    // The process id keeps test runs going on at the same time apart, and clearing the folder
    // first removes what an earlier process with the same id may have left.
    fs::path tmp = fs::temp_directory_path() / ("kes-resgen-" + std::to_string(::getpid()));
    fs::remove_all(tmp);
    fs::create_directories(tmp / "generated");
    const std::string src = std::string(KES_SOURCE_DIR) + "/resources/src";
    // The quotes keep folder names with spaces in one piece for the shell. Only standard output is
    // dropped, so the generator's complaints still reach the test log.
    const std::string cmd = std::string(KES_RESGEN) + " --src '" + src + "' --out '" +
                            (tmp / "generated").string() + "' --icons '" + (tmp / "icons").string() +
                            "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    expectSameTree(fs::path(KES_SOURCE_DIR) / "resources/generated", tmp / "generated");
    expectSameTree(fs::path(KES_SOURCE_DIR) / "resources/icons", tmp / "icons");
    fs::remove_all(tmp);
}

// One row is one edit to a copy of the sources. The text to find must match the real file to the
// space, and only its first occurrence is changed, so editing a source can mean editing its row
// here.
struct BrokenSource {
    const char* file;     // under resources/src
    const char* find;     // text replaced ...
    const char* replace;  // ... by this
    const char* message;  // part of what the generator must say
};

// A mistake in any source stops the generator with a message naming it, before anything is written.
TEST(ResourceRegeneration, RefusesABrokenSourceAndWritesNothing) {
    // Some rows break the form of a line, such as twelve for 12. Others leave a well-formed line
    // that contradicts the rest: bars 91 is a valid number, but the message must say not 91. An
    // empty replacement takes a line out.
    const BrokenSource cases[] = {
        {"font/font.txt", "= Z 3", "= Q 3", "font: line"},
        {"palettes/play.pal", "ramp night 12", "ramp night twelve", "palette 'play': line"},
        {"palettes/quiz.pal", "ramp chalk 6 8894b4", "ramp chalk 6 8894zz", "bad colour"},
        {"song/song.txt", "chords C Am F G C Am F/G C", "chords C Am F G C Xm F/G C", "bad chord"},
        {"song/song.txt", "bars 90", "bars 91", "not 91"},
        {"sprites/digits.txt", "= 9", "# nine", "not 10"},
        {"sounds/sounds.txt", "tone 0 0.05 1480 1480 0.6 square", "tone 0 0.05 1480 1480 0.6 saw",
         "unknown shape"},
        {"sounds/sounds.txt", "sound 386 16", "sound 386 8", "386 in 16 bits"},
        {"pictures/house.txt", "  aquarium 104", "  aquarium 104 5", "too many arguments"},
        {"pictures/house.txt", "  bed 114 52 lilac", "  bed 114 52 lila", "unknown ramp 'lila'"},
        {"pictures/house.txt", "  piano 22 40", "  organ 22 40", "unknown piece of furniture 'organ'"},
        {"pictures/house.txt", "room 6 right den", "room 6 left den", "planned twice"},
        {"sprites/tenants.txt", "\n  glasses yes", "\n  glasses maybe", "bad value for 'glasses'"},
        {"sprites/tenants.txt", "  hair hair 2 short", "  hair hair 2 bald", "bad value for 'hair'"},
        {"sprites/tenants.txt", "  chest tie red 4", "  chest bow red 4", "bad value for 'chest'"},
        {"sprites/tenants.txt", "  carries stick\n", "\n", "has no 'carries'"},
        {"sprites/tenants.txt", "tenant 381 teenager", "tenant 382 teenager", "378, 379, 380 and 381"},
        {"pictures/texts.txt", "press.2 =", "press.3 =", "unknown key 'press.3'"},
        {"pictures/texts.txt", "over.keys = F1: new game / nytt spel\n", "", "'over.keys' is missing"},
    };
    const fs::path real = fs::path(KES_SOURCE_DIR) / "resources/src";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.replace);
        fs::path tmp = fs::temp_directory_path() / ("kes-resgen-broken-" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        // Each row starts from a new copy, so the mistakes do not add up and the message can only
        // come from this one.
        fs::copy(real, tmp / "src", fs::copy_options::recursive);
        std::string text = slurp(tmp / "src" / c.file);
        auto at = text.find(c.find);
        // Stops when a source no longer contains the row's text; replacing at npos would throw
        // instead.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(c.find).size(), c.replace);
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the generator reads it.
        std::ofstream(tmp / "src" / c.file, std::ios::binary | std::ios::trunc) << text;
        fs::create_directories(tmp / "out");
        const std::string cmd = std::string(KES_RESGEN) + " --src '" + (tmp / "src").string() + "' --out '" +
                                (tmp / "out").string() + "' --icons '" + (tmp / "icons").string() + "' 2> '" +
                                (tmp / "err").string() + "'";
        EXPECT_NE(std::system(cmd.c_str()), 0);
        EXPECT_NE(slurp(tmp / "err").find(c.message), std::string::npos) << slurp(tmp / "err");
        // The out folder was made beforehand and must still be empty, while the icons folder was
        // never made and must still be absent.
        EXPECT_TRUE(filesUnder(tmp / "out").empty());
        EXPECT_FALSE(fs::exists(tmp / "icons"));
        fs::remove_all(tmp);
    }
}

}  // namespace
