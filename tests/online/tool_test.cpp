// kes-tool score-form and register: the game's own form, printed and posted to a loopback server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "build_config.h"
#include "loopback_server.h"
#include "online_test_support.h"

// Runs the built command-line tool as a child process and checks its exit status, its printed text
// and the form it sends. Tests pass arguments to the fixture's helper, which sends standard output
// to a file in a per-process folder and hands back status and text. Where an answer is needed, it
// is queued on a loopback server before the run, and the requests are read back afterwards. The
// child inherits this process's environment, so the host and locale variables are set before a run
// and cleared before the assertions, which could leave the test early.
extern char** environ;

using onlinetest::LoopbackServer;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
    // Stays -1 when the tool could not be started or was ended by a signal, so neither case passes
    // for one of its own exit statuses.
    int status = -1;
    std::string out;
};

class KesTool : public testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("kes_tool_online_" + std::to_string(::getpid()));
        fs::create_directories(home);
        // The identity the tool creates goes into this folder, not the user's configuration.
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    }
    void TearDown() override { fs::remove_all(home); }

    ToolRun tool(std::vector<std::string> args) {
        std::string tool = std::string(KES_BINARY_DIR) + "/tools/kes-tool";
        args.insert(args.begin(), tool);
        // These pointers lead into the strings of args, so args must not change between here and
        // the spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string outFile = (home / "out.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ToolRun run;
        pid_t pid = 0;
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read only after waitpid, when the tool has written everything. Standard error is not
        // redirected and so is not part of the text.
        std::ifstream in(outFile);
        std::stringstream s;
        s << in.rdbuf();
        run.out = s.str();
        return run;
    }

    const std::vector<std::string> record = {
        "--user", "someone@example.org", "--password", "s&cret",  "--score", "1234", "--game-time",
        "61000",  "--total-time",        "3600000",    "--speed", "4242"};
    fs::path home;
};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Both runs use the same configuration folder, so the identity in the printed form can match the
// one in the posted form.
TEST_F(KesTool, RegisterPostsExactlyTheFormThatScoreFormPrints) {
    LoopbackServer server;
    server.queue({200, "0\r\n3\r\nC0de\r\n"});
    ToolRun form = tool(with({"score-form"}, record));
    ASSERT_EQ(form.status, 0);
    ToolRun reg = tool(with({"register", "--host", server.host()}, record));
    EXPECT_EQ(reg.status, 0);
    // The answer's lines are split at CR LF: 0 is the code, 3 the version, C0de the login code.
    // The message is the answer's first two lines with the CR LF between them kept.
    EXPECT_EQ(reg.out, "result code: 0\nversion: 3\nmessage: 0\r\n3\nlogin code: C0de\n");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body + "\n", form.out);
    auto f = onlinetest::readForm(requests[0].body, buildconfig::scrambleKey);
    EXPECT_EQ(f["f1"], "someone@example.org");
    EXPECT_EQ(f["f3"], "s&cret");
    EXPECT_EQ(f["f4"], "1234");
    EXPECT_EQ(f["f5"], "61000");
    EXPECT_EQ(f["f5b"], "3600000");
    EXPECT_EQ(f["f6"], "4242");
    EXPECT_EQ(f["fc"].size(), 36u);
}

TEST_F(KesTool, RegisterTakesTheHostFromTheEnvironmentAndReportsRefusals) {
    LoopbackServer server;
    server.queue({200, "2"});
    setenv("KES_SCORE_HOST", server.host().c_str(), 1);
    ToolRun reg = tool(with({"register", "--tampered"}, record));
    unsetenv("KES_SCORE_HOST");
    EXPECT_EQ(reg.status, 2);
    // The first 27 characters end at the m of "message", so the wording of the refusal is left
    // open. The one-line answer "2" carries no version, which prints as 0.
    EXPECT_EQ(reg.out.substr(0, 27), "result code: 2\nversion: 0\nm");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(onlinetest::readForm(server.requests()[0].body, buildconfig::scrambleKey)["f4"], "-1234");
}

// The lowest 32-bit value has no positive counterpart, so -2147483648 is sent as it is; the other
// two change sign.
TEST_F(KesTool, FlaggedScoresAtTheEndsOfTheRangeAreNegatedWithoutOverflow) {
    const std::pair<const char*, const char*> cases[] = {
        {"2147483647", "-2147483647"}, {"-2147483647", "2147483647"}, {"-2147483648", "-2147483648"}};
    for (auto [score, sent] : cases) {
        ToolRun form = tool({"score-form", "--user", "a@b.example", "--password", "x", "--score", score,
                             "--speed", "1", "--tampered"});
        ASSERT_EQ(form.status, 0) << score;
        std::string body = form.out.substr(0, form.out.find('\n'));
        EXPECT_EQ(onlinetest::readForm(body, buildconfig::scrambleKey)["f4"], sent) << score;
    }
}

// With no answer to read, the code is -1 and the version prints as 1, not the 0 of a one-line
// answer.
TEST_F(KesTool, RegisterWithoutTheLibraryNeverConnects) {
    LoopbackServer server;
    ToolRun reg =
        tool(with({"register", "--host", server.host(), "--curl-library", "libkes-absent.so"}, record));
    EXPECT_EQ(reg.status, 2);
    EXPECT_EQ(reg.out, "result code: -1\nversion: 1\nmessage: Kunde inte hitta libkes-absent.so\n");
    EXPECT_EQ(server.connections(), 0);
}

// A login typed in the terminal's UTF-8 goes out as the game would send it: Windows-1252, with
// the limits counted in characters, not bytes.
TEST_F(KesTool, LoginsAreTakenFromTheLocaleAsWindows1252) {
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string sixtyFour;
    for (int i = 0; i < 64; ++i) sixtyFour += "\xC3\xA5";  // 64 times "å": 128 bytes
    // The password is a euro sign, which is 0x80 in Windows-1252, and a Japanese character that
    // has no place there and becomes a question mark.
    ToolRun form = tool({"score-form", "--user", sixtyFour, "--password", "\xE2\x82\xAC\xE6\x97\xA5",
                         "--score", "1", "--speed", "1"});
    ToolRun tooLong = tool({"score-form", "--user", sixtyFour + "a", "--password", "x"});
    ToolRun invalid = tool({"score-form", "--user", "a\xFF", "--password", "x"});
    unsetenv("LC_ALL");
    ASSERT_EQ(form.status, 0);
    auto fields = onlinetest::readForm(form.out.substr(0, form.out.find('\n')), buildconfig::scrambleKey);
    EXPECT_EQ(fields["f1"], std::string(64, '\xE5'));
    EXPECT_EQ(fields["f3"], "\x80?");
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_EQ(invalid.status, 1);
}

TEST_F(KesTool, BadOptionsAreRefused) {
    EXPECT_EQ(tool({"score-form", "--score", "12x"}).status, 1);
    EXPECT_EQ(tool({"score-form", "--user", std::string(65, 'u')}).status, 1);
    EXPECT_EQ(tool({"register", "--user", "a@b"}).status, 1);  // no password
    EXPECT_EQ(tool({"score-form", "--decode", "f1=ZZ"}).status, 1);
    // Only f1 is unscrambled: its hex 2A becomes one byte, XORed with the first key byte. f2
    // prints as it stands, and the empty fg keeps its line.
    ToolRun decoded = tool({"score-form", "--decode", "f1=2A&f2=23&fg="});
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.out,
              std::string("f1=") + static_cast<char>(0x2A ^ buildconfig::scrambleKey[0]) + "\nf2=23\nfg=\n");
}
