// The browser launch chain: programs started without a shell, in order, until one starts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix/posix_browser.h"

using platform::posix::PosixBrowser;
namespace fs = std::filesystem;

namespace {

// Small shell scripts stand in for browsers. A script's .args file shows both that it was started
// and which arguments it got.
class BrowserChain : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs of the test program apart. Tests within one process reuse
        // the name, so TearDown must remove the directory, or a leftover .args file would count as
        // a start.
        dir = fs::temp_directory_path() / ("kes_browser_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Each fake browser writes its arguments, one a line, to its own file.
        script("fails", "printf '%s\\n' \"$@\" > \"$0.args\"; exit 3");
        script("opens", "printf '%s\\n' \"$@\" > \"$0.args\"; exit 0");
        script("stays", "printf '%s\\n' \"$@\" > \"$0.args\"; sleep 2");
    }
    void TearDown() override { fs::remove_all(dir); }

    void script(const std::string& name, const std::string& body) {
        std::ofstream(dir / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // A program that never ran has left no file, and the result is then an empty string.
    std::string args(const std::string& name) const {
        std::ifstream in(path(name) + ".args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

}  // namespace

TEST_F(BrowserChain, PassesTheAddressOnUntilAProgramStarts) {
    const std::string address = "http://web.example/send.asp?a=1&b=$(touch x) `id`;c";
    // A shell would split or run the blanks, &, $( ), backticks and ; in the address. No script is
    // named missing and fails exits with 3, so the third entry is reached.
    PosixBrowser browser({{path("missing")}, {path("fails")}, {path("opens"), "--new-window"}}, 2000);
    EXPECT_TRUE(browser.open(address));
    EXPECT_EQ(args("fails"), address + "\n");
    EXPECT_EQ(args("opens"), "--new-window\n" + address + "\n");  // one argument, untouched
}

TEST_F(BrowserChain, ABrowserThatStaysOpenCountsAsStarted) {
    PosixBrowser browser({{path("stays")}, {path("opens")}}, 200);
    auto start = std::chrono::steady_clock::now();
    // The script sleeps two seconds, so an open() that waited for its end would miss the bound
    // below.
    EXPECT_TRUE(browser.open("http://x.example/"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(fs::exists(path("opens") + ".args"));
}

TEST_F(BrowserChain, FailsWhenNothingStarts) {
    PosixBrowser browser({{path("missing")}, {path("fails")}}, 2000);
    EXPECT_FALSE(browser.open("http://x.example/"));
}

TEST_F(BrowserChain, DefaultChainStartsWithXdgOpenThenBrowserVariable) {
    // Colons separate the variable's entries, and blanks separate the arguments within one.
    auto chain = PosixBrowser::defaultChain("firefox --private %s:lynx");
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain[0], std::vector<std::string>{"xdg-open"});
    EXPECT_EQ(chain[1], (std::vector<std::string>{"firefox", "--private", "%s"}));
    EXPECT_EQ(chain[2], std::vector<std::string>{"lynx"});
    EXPECT_EQ(PosixBrowser::defaultChain(nullptr)[1], std::vector<std::string>{"x-www-browser"});

    PosixBrowser browser({{path("opens"), "--url=%s", "--x"}}, 2000);
    // Where %s takes the address, it is not appended again: the script sees two arguments, not
    // three.
    EXPECT_TRUE(browser.open("http://y.example/"));
    EXPECT_EQ(args("opens"), "--url=http://y.example/\n--x\n");
}
