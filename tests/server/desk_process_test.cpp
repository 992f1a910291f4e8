// The publisher's desk from outside: an operator made by the command line (its password from
// standard input or a file, never a default one), signing in to the real server over HTTP.
#include <httplib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "server/sql/open_store.h"
#include "server_test_support.h"
#include "site_forms.h"

using servertest::ServerProcess;
using servertest::TempDir;

namespace {

// The pipeline's status is that of its last command, the server, not of printf. Both strings go
// into the shell command unescaped, so the input must hold no single quote and the arguments
// nothing the shell would interpret. The output file starts anew on each run.
int operatorAdd(const std::string& arguments, const std::string& input, const std::string& out) {
    const std::string command = "printf '%s\\n' '" + input +
                                "' | " KES_BINARY_DIR "/server/kes-server operator add " + arguments + " > " +
                                out + " 2>&1";
    const int status = std::system(command.c_str());
    // A command ended by a signal has no exit code and gives -1, which matches none of the
    // expected values.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as empty.
std::string read(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(DeskProcess, AnOperatorMadeOnTheCommandLineReachesTheDeskAndNobodyElseDoes) {
    TempDir dir;
    const std::string db = dir.file("scores.db"), out = dir.file("out.txt");
    // Bad input makes nothing.
    EXPECT_EQ(operatorAdd("desk@example.org --database " + db, "short", out), 1);
    EXPECT_NE(read(out).find("8 to 16 characters"), std::string::npos);
    // Eleven characters are within the allowed length, so the address alone is the reason for this
    // refusal.
    EXPECT_EQ(operatorAdd("not-an-address --database " + db, "longenough1", out), 1);
    EXPECT_EQ(
        operatorAdd("desk@example.org --password-file " + dir.file("none") + " --database " + db, "", out),
        1);
    // Read straight from the store, after all three refusals and before the first run that
    // succeeds.
    EXPECT_FALSE(server::sql::openStore(db)->findUser("desk@example.org"));

    ASSERT_EQ(operatorAdd("desk@example.org --database " + db, "from stdin 1", out), 0) << read(out);
    // The second run names the same address, so it has to replace the password of the existing
    // operator. Its standard input is only an empty line, and the password can come from nowhere
    // but the file.
    std::ofstream(dir.file("pw")) << "from a file 2\n";
    ASSERT_EQ(
        operatorAdd("desk@example.org --password-file " + dir.file("pw") + " --database " + db, "", out), 0)
        << read(out);
    EXPECT_EQ(read(out).find("from a file"), std::string::npos) << "the password is never shown";

    // The server starts on the database that the command line has just filled, with a very low
    // hashing cost to keep the sign-ins quick.
    ServerProcess server({"--database", db, "--hash-ops", "1", "--hash-memory", "8"}, dir.file("log"));
    ASSERT_TRUE(server.running()) << server.log();
    httplib::Client c("127.0.0.1", server.port());
    EXPECT_EQ(c.Get("/desk")->status, 403);
    EXPECT_EQ(
        servertest::postSiteForm(c, "/user/login", "email=desk%40example.org&password=from+stdin+1")->status,
        400)
        << "the file's password replaced the first";
    auto in = servertest::postSiteForm(c, "/user/login", "email=desk%40example.org&password=from+a+file+2");
    ASSERT_EQ(in->status, 303);
    // Only the name and value before the first semicolon go back to the server; the rest are
    // attributes meant for the browser.
    const std::string cookie =
        in->get_header_value("Set-Cookie").substr(0, in->get_header_value("Set-Cookie").find(';'));
    auto desk = c.Get("/desk", {{"Cookie", cookie}});
    ASSERT_EQ(desk->status, 200);
    EXPECT_NE(desk->body.find("operator added"), std::string::npos) << "the audit log has it";
    // The same cookie opened the desk just above, but this form is posted directly and not through
    // postSiteForm. Being signed in is not enough to change anything.
    EXPECT_EQ(c.Post("/desk/competition", {{"Cookie", cookie}}, "name=A&first=2027-01-01&last=2027-01-31",
                     "application/x-www-form-urlencoded")
                  ->status,
              403);
    EXPECT_EQ(server.log().find("from a file"), std::string::npos);
}
