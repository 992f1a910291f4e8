// The mail program: started with exactly its argument vector, fed the whole message, judged by
// its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "server/sendmail_mailer.h"
#include "server_test_support.h"

using server::SendmailMailer;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string script(const servertest::TempDir& dir, const std::string& name, const std::string& body) {
    std::string path = dir.file(name);
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0700);
    return path;
}

}  // namespace

TEST(SendmailMailer, PassesTheAddressesAsArgumentsAndTheMessageOnStandardInput) {
    servertest::TempDir dir;
    // Each argument on its own line, so that a split or a shell expansion would show.
    std::string program = script(dir, "sendmail",
                                 "for a in \"$@\"; do echo \"[$a]\"; done > " + dir.file("args") +
                                     "\ncat > " + dir.file("message") + "\n");
    SendmailMailer mailer(program, "scores@example.org");
    ASSERT_TRUE(mailer.configured());
    EXPECT_TRUE(mailer.send({"friend$(touch x)@example.org", "Hi there", "line one\nline two\n"}));
    EXPECT_EQ(slurp(dir.file("args")),
              "[-i]\n[-f]\n[scores@example.org]\n[--]\n[friend$(touch x)@example.org]\n");
    std::string message = slurp(dir.file("message"));
    EXPECT_TRUE(message.starts_with(
        "From: scores@example.org\nTo: friend$(touch x)@example.org\nSubject: Hi there\n"));
    EXPECT_TRUE(message.ends_with("\n\nline one\nline two\n"));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(SendmailMailer, AFailingMissingOrAbsentProgramIsNoSuccess) {
    servertest::TempDir dir;
    EXPECT_FALSE(SendmailMailer(script(dir, "fails", "cat >/dev/null; exit 75\n"), "a@example.org")
                     .send({"b@example.org", "s", "b"}));
    // One that reads nothing and exits at once must not take the server down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    SendmailMailer deaf(script(dir, "deaf", "exit 0\n"), "a@example.org");
    EXPECT_FALSE(deaf.send({"b@example.org", "s", std::string(1 << 20, 'x')})) << "the message was not taken";
    EXPECT_FALSE(SendmailMailer(dir.file("missing"), "a@example.org").send({"b@example.org", "s", "b"}));
    SendmailMailer none("", "a@example.org");
    EXPECT_FALSE(none.configured());
    EXPECT_FALSE(none.send({"b@example.org", "s", "b"}));
}
