// Recordings of simulated games sent to the real kes-server after real registrations: the honest
// one is verified, doctored ones are not, damaged and oversized ones are refused, and the worker's
// limits end whatever runs too long.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <thread>
#include <tuple>

#include "recorded_game.h"
#include "server/replay_line.h"
#include "server/replay_worker.h"
#include "server/sql/open_store.h"
#include "server_test_support.h"
#include "sim/replayer.h"
#include "site_forms.h"

using servertest::gameForm;
using servertest::ServerProcess;
using servertest::TempDir;

namespace {

namespace op = replay::op;

// Returns the encoded recording as a string because httplib takes a request body that way. It is
// built from an iterator range, so zero bytes inside the compressed data are kept.
std::string file(const replay::Recording& r) {
    const std::vector<std::uint8_t> bytes = servertest::recordingFile(r);
    return {bytes.begin(), bytes.end()};
}

// Gives each test its own server process, database and directory, with one account, anna, signed
// up beforehand. Scores, registration ids and player counts therefore start from nothing in each
// test, which is why checks such as " 1 player." can name exact numbers.
class ReplayServer : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start or an account that does not exist.
        ASSERT_TRUE(server.running()) << server.log();
        auto r = servertest::postSiteForm(client, "/signup", "email=anna%40example.org&password=password1");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200);
    }

    // Registers `score` with `gameTime` and posts `recording` with the answer's code.
    httplib::Result send(std::int32_t score, std::int32_t gameTime, const std::string& recording,
                         const std::string& user = "anna@example.org") {
        auto answer =
            client.Post("/r0005.asp", gameForm(user, "password1", score, servertest::testKey, gameTime),
                        "application/x-www-form-urlencoded");
        std::smatch m;
        // The whole answer has to match: a line "0", a line with a number, and a line of 32 hex
        // digits. Capture 1 is the code that ties the recording to the registration just made.
        static const std::regex recorded("^0\n\\d+\n([0-9a-f]{32})\n$");
        if (!answer || !std::regex_match(answer->body, m, recorded)) {
            // The ASSERT macros can't be used in a function that returns a value. The failure is
            // recorded here instead, and the answer for an unrelated path goes back so the caller
            // still gets a Result to look at.
            ADD_FAILURE() << "not recorded";
            return client.Get("/nothing");
        }
        lastCode = m[1].str();
        return client.Post("/replay.asp?logincode=" + lastCode, recording,
                           "application/x-www-form-urlencoded");
    }

    // The order of these members matters. The server's arguments use `dir` and the client needs
    // the server's port, so each has to be built after the one it depends on; destruction runs the
    // other way, removing the directory object last.
    TempDir dir;
    ServerProcess server{{"--database", dir.file("scores.db"), "--hash-ops", "1", "--hash-memory", "8",
                          "--limit-register-account", "0/60"},
                         dir.file("log")};
    httplib::Client client{"127.0.0.1", server.port()};
    std::string lastCode;
};

}  // namespace

TEST_F(ReplayServer, OnlyTheRecordingAsPlayedIsVerified) {
    const servertest::PlayedGame p = servertest::playGame(2024), other = servertest::playGame(2025);
    ASSERT_TRUE(p.recording.finished);
    ASSERT_GT(p.score, 0);

    replay::Recording keyChanged = p.recording;
    {
        // Changes only the first poll that found Space down, into one that found it up. The times
        // and the op count stay as they were, so a refusal can only come from the different input.
        auto it =
            std::find(keyChanged.ops.begin(), keyChanged.ops.end(), op::keyOp(platform::Key::Space, true));
        ASSERT_NE(it, keyChanged.ops.end());
        *it = op::keyOp(platform::Key::Space, false);
    }
    replay::Recording slow = p.recording;
    // Doubles each distance from the first time: 1000, 1040, 1080 becomes 1000, 1080, 1160. The
    // first entry maps onto itself, so front() stays a valid origin while the loop overwrites the
    // vector.
    for (auto& t : slow.times) t = slow.times.front() + (t - slow.times.front()) * 2;
    replay::Recording cut = p.recording;
    cut.ops.resize(cut.ops.size() / 2);
    // Keeps one entry in `times` for each op::time left in `ops`. Halving both vectors separately
    // would break that pairing and make the recording malformed instead of merely short.
    cut.times.resize(static_cast<std::size_t>(std::count(cut.ops.begin(), cut.ops.end(), op::time)));
    cut.finished = false;

    // `answer` is only the start of the expected body, since the server adds details after it. The
    // second case sends the game of seed 2025 because the first has already used p's recording,
    // and a repeated recording gets the different refusal checked at the end of this test.
    struct Case {
        const char* what;
        std::int32_t score;
        std::string recording;
        const char* answer;
    } cases[] = {
        {"as played", p.score, file(p.recording), "verified\n"},
        {"the form's score one higher", p.score + 1, file(other.recording),
         "not verified: the replay ends with"},
        {"one key poll changed", p.score, file(keyChanged), "not verified: "},
        {"the clock running at half speed", p.score, file(slow), "not verified: "},
        {"cut short", p.score, file(cut), "not verified: "},
    };
    for (const auto& c : cases) {
        auto r = send(c.score, p.playTime, c.recording);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, 200) << c.what;
        EXPECT_TRUE(r->body.starts_with(c.answer)) << c.what << ": " << r->body;
    }

    auto verified = client.Get("/scores?verified=1");
    ASSERT_TRUE(verified);
    // Searching with the tags' brackets matches a whole number only: ">441<" is not found in
    // ">4410<". Likewise the space before "1 player." keeps "11 player." from matching.
    EXPECT_NE(verified->body.find(">" + std::to_string(p.score) + "<"), std::string::npos);
    EXPECT_NE(verified->body.find(" 1 player."), std::string::npos);
    auto all = client.Get("/scores");
    ASSERT_TRUE(all);
    EXPECT_NE(all->body.find(">" + std::to_string(p.score + 1) + "<"), std::string::npos)
        << "the unverified best score stays listed";

    // The verified recording once more, for another account: refused as proof, and kept.
    ASSERT_EQ(
        servertest::postSiteForm(client, "/signup", "email=bert%40example.org&password=password1")->status,
        200);
    // send() makes a new registration with its own code for bert, so the refusal is about the
    // recording itself and not about a code used twice.
    auto again = send(p.score, p.playTime, file(p.recording), "bert@example.org");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, "not verified: this recording was sent before, for another registration\n");
    EXPECT_EQ(client.Get("/")->body.find("bert@e"), std::string::npos);
}

// The real game's recording under Xvfb (fixtures/README.md), named as made on gameForm's machine.
servertest::PlayedGame realGame() {
    std::ifstream in(KES_SOURCE_DIR "/tests/server/fixtures/real-game.kesr", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    servertest::PlayedGame p;
    // A recording that can't be decoded becomes an empty one and the error is reported by the
    // EXPECT below. The calling test then stops at its own check that the score is above zero.
    p.recording = replay::decode(bytes, zlib, error).value_or(replay::Recording{});
    EXPECT_EQ(error, "");
    // The form sent by send() names gameForm's machine, so the recording has to name the same one.
    // Score and play time are then taken from a replay of the file, which makes the form agree
    // with the recording without numbers written down here.
    p.recording.machineId = servertest::formMachineId;
    const sim::ReplayResult r = sim::checkGame(p.recording, resources::embedded());
    p.score = r.score;
    p.playTime = static_cast<std::int32_t>(r.playTime);
    return p;
}

// A bot's recording replays true but goes to review; a real game's is verified. The desk sees
// what waits, refuses a decision without its form's token, and its accept and reject do what they
// say, each in the audit log.
TEST_F(ReplayServer, ABotGoesToReviewARealGameIsVerifiedAndTheDeskDecides) {
    for (const char* who : {"bert", "cleo"})
        ASSERT_EQ(servertest::postSiteForm(client, "/signup",
                                           std::string("email=") + who + "%40example.org&password=password1")
                      ->status,
                  200);
    const servertest::PlayedGame bot = servertest::playBot(5), other = servertest::playBot(6),
                                 real = realGame();
    ASSERT_GT(real.score, 0);
    ASSERT_GT(bot.score, real.score);
    // Each game gets its own account, so the lists and the desk can be checked by player. The
    // order counts: further down, ids[0] is taken to be anna's registration and ids[1] bert's.
    for (auto [who, p] : {std::pair{"anna", &bot}, {"bert", &other}, {"cleo", &real}}) {
        auto r = send(p->score, p->playTime, file(p->recording), std::string(who) + "@example.org");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->body, "verified\n") << who << ": the game's answer is as for any proven score";
    }
    const std::string botScore = ">" + std::to_string(bot.score) + "<",
                      otherScore = ">" + std::to_string(other.score) + "<";
    std::string front = client.Get("/")->body;
    EXPECT_NE(front.find(">" + std::to_string(real.score) + "<"), std::string::npos) << front;
    EXPECT_EQ(front.find(botScore), std::string::npos);
    EXPECT_NE(front.find(" 1 player."), std::string::npos);
    EXPECT_NE(client.Get("/scores")->body.find("to review: the ticks keep an even beat"), std::string::npos);

    const std::string out = dir.file("operator.txt");
    ASSERT_EQ(std::system(("printf 'desk password 1\\n' | " KES_BINARY_DIR "/server/kes-server operator add "
                           "desk@example.org --database " +
                           dir.file("scores.db") + " > " + out + " 2>&1")
                              .c_str()),
              0);
    auto in =
        servertest::postSiteForm(client, "/user/login", "email=desk%40example.org&password=desk+password+1");
    ASSERT_EQ(in->status, 303);
    // Sends back only the part of Set-Cookie before the first semicolon, the name and value.
    // Attributes such as Path are meant for the browser and don't belong in a Cookie header.
    const httplib::Headers session{
        {"Cookie",
         in->get_header_value("Set-Cookie").substr(0, in->get_header_value("Set-Cookie").find(';'))}};
    auto page = client.Get("/desk/review", session);
    ASSERT_EQ(page->status, 200);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")));
    const std::string token = m[1];
    std::vector<std::string> ids;
    // Collects the registration ids from the form fields of the page, since the decisions below
    // must name them. Two are expected, the bots'; cleo's verified game must not appear.
    const std::regex row("name=\"registration\" value=\"(\\d+)\"");
    for (auto it = std::sregex_iterator(page->body.begin(), page->body.end(), row);
         it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    ASSERT_EQ(ids.size(), 2u) << page->body;
    for (const std::string& shown :
         {std::string("anna@example.org"), std::string("bert@example.org"), "/watch/" + ids[0], botScore})
        EXPECT_NE(page->body.find(shown), std::string::npos) << shown;
    EXPECT_EQ(page->body.find("cleo@"), std::string::npos);

    auto decide = [&](const std::string& body) {
        return client.Post("/desk/review", session, body, "application/x-www-form-urlencoded");
    };
    EXPECT_EQ(decide("registration=" + ids[0] + "&decision=accept")->status, 403) << "no token";
    EXPECT_EQ(decide("registration=" + ids[0] + "&decision=accept&csrf=00" + token.substr(2))->status, 403);
    // The token is the right one here, so the 400 comes from the missing reason and not from the
    // token check.
    EXPECT_EQ(decide("registration=" + ids[1] + "&decision=reject&csrf=" + token)->status, 400)
        << "a rejection needs a reason";
    EXPECT_EQ(client.Get("/")->body.find(botScore), std::string::npos) << "nothing was done";

    EXPECT_EQ(decide("registration=" + ids[0] + "&decision=accept&csrf=" + token)->status, 303);
    // The reason's field name carries the registration id, so for id 7 it is "reason-7". In form
    // encoding each + stands for a space, hence "a script plays" in the later checks.
    EXPECT_EQ(decide("registration=" + ids[1] + "&decision=reject&reason-" + ids[1] +
                     "=a+script+plays&csrf=" + token)
                  ->status,
              303);
    // Token and reason are both present, so the only thing left to refuse is that this score was
    // decided already. A second decision must not overturn the first.
    EXPECT_EQ(decide("registration=" + ids[0] + "&decision=reject&reason-" + ids[0] + "=again&csrf=" + token)
                  ->status,
              409)
        << "a decided score waits no more";
    front = client.Get("/")->body;
    EXPECT_NE(front.find(botScore), std::string::npos) << "accepted: verified";
    EXPECT_EQ(front.find(otherScore), std::string::npos) << "rejected: kept off";
    EXPECT_NE(client.Get("/scores")->body.find("not verified: rejected at review: a script plays"),
              std::string::npos);
    EXPECT_NE(client.Get("/desk/review", session)->body.find("Nothing waits for review."), std::string::npos);
    const std::string desk = client.Get("/desk", session)->body;
    EXPECT_NE(desk.find("accept review"), std::string::npos);
    EXPECT_NE(desk.find("reject review"), std::string::npos);
    EXPECT_NE(desk.find("a script plays"), std::string::npos);
}

TEST_F(ReplayServer, DamagedAndOversizedRecordingsAreRefusedAndTheServerCarriesOn) {
    const servertest::PlayedGame p = servertest::playGame(77);
    const std::string good = file(p.recording);
    std::string flipped = good;
    // XOR with a nonzero value is certain to change the byte, and the middle of the file lies well
    // away from its start and end.
    flipped[flipped.size() / 2] ^= 0x5A;
    struct Case {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"empty", "", 400},
        {"not a recording", "f1=41&f2=23", 400},
        {"truncated", good.substr(0, good.size() - 7), 400},
        {"a byte flipped in the compressed data", flipped, 400},
        {"over the size limit", std::string(server::maxRecordingBytes + 1, 'K'), 413},
    };
    // Each body goes with a fresh registration, so no case can fail because an earlier one used up
    // its code.
    for (const auto& c : cases) {
        auto r = send(p.score, p.playTime, c.body);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
    }
    // The intact recording is still accepted after its damaged copies were refused, so a refused
    // body neither blocks the account nor counts as this recording having been sent.
    auto r = send(p.score, p.playTime, good);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "verified\n");
    EXPECT_TRUE(server.running());
}

TEST(ReplayWorkerLimits, AWorkerThatHangsSpinsOrBabblesIsEndedAndReportedFailed) {
    TempDir dir;
    // Shell scripts take the worker's place, one for each way of going wrong. `exec sleep`
    // replaces the shell, so the sleeping process is the worker itself; it uses almost no CPU
    // time, which leaves the one-second wall limit to end it. `$$` is the shell's own process id,
    // so that script dies of signal 11.
    struct Case {
        const char* what;
        const char* script;
        int wallSeconds;  // long where the CPU limit must strike first, even on a busy machine
        const char* error;
    } cases[] = {
        {"spins", "while :; do :; done", 60, "CPU time"},
        {"sleeps", "exec sleep 30", 1, "over 1 s"},
        {"writes nonsense", "echo hello", 60, "no result"},
        {"crashes", "kill -SEGV $$", 60, "signal 11"},
        {"fails", "exit 3", 60, "failed"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("worker.sh");
        // The script first reads all its input, so the fault under test happens after the
        // recording was taken. The temporary stream closes at the end of the statement, which
        // leaves the file complete before it is run.
        std::ofstream(path) << "#!/bin/sh\ncat >/dev/null\n" << c.script << "\n";
        chmod(path.c_str(), 0700);
        server::ProcessReplayWorker worker(
            path, {.cpuSeconds = 1, .addressSpaceMiB = 0, .wallSeconds = c.wallSeconds});
        const server::ReplayOutcome o = worker.replay(std::string(100000, 'x'));
        EXPECT_EQ(o.kind, server::ReplayOutcome::Kind::failed) << c.what;
        // All five cases end as `failed`, so the text of the error is what shows that the intended
        // limit or check caught the worker.
        EXPECT_NE(o.error.find(c.error), std::string::npos) << c.what << ": " << o.error;
    }
}

// Recordings that arrive while every worker is busy wait for one; only those past the queue are
// turned away, at once, so their game can try again.
TEST(ReplayWorkerQueue, RecordingsWaitForAWorkerAndOnlyAFullQueueIsBusy) {
    TempDir dir;
    const std::string path = dir.file("worker.sh");
    // The pause keeps the running workers occupied while the other senders arrive; without it a
    // slot could come free early and fewer recordings would be turned away. The echoed line is one
    // the server reads as a successful replay.
    std::ofstream(path)
        << "#!/bin/sh\ncat >/dev/null\nsleep 0.4\necho 'replayed 1 1 100 1000 26 1000 1 25 40 100 0 0 - '\n";
    chmod(path.c_str(), 0700);
    struct Case {
        // At most concurrent + queued recordings are taken and the rest are busy. With 2 workers,
        // a queue of 2 and 8 sent, 4 are replayed and 4 turned away; with 1 worker and no queue, 3
        // sent give 1 and 2.
        int concurrent, queued, sent;
        int replayed, busy;
    } cases[] = {{2, 6, 8, 8, 0}, {2, 2, 8, 4, 4}, {1, 0, 3, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.concurrent << " workers, a queue of " << c.queued);
        server::ProcessReplayWorker worker(
            path, {.addressSpaceMiB = 0, .concurrent = c.concurrent, .queued = c.queued});
        // Sized before any thread starts, so the vector never reallocates under them. Each thread
        // writes only its own element, and the results are read after all have been joined, so no
        // lock is needed.
        std::vector<server::ReplayOutcome> outcomes(static_cast<std::size_t>(c.sent));
        std::vector<std::thread> senders;
        for (auto& o : outcomes) senders.emplace_back([&] { o = worker.replay("KESR"); });
        for (auto& t : senders) t.join();
        int replayed = 0, busy = 0;
        for (const auto& o : outcomes) {
            replayed += o.kind == server::ReplayOutcome::Kind::replayed;
            busy += o.kind == server::ReplayOutcome::Kind::busy;
        }
        EXPECT_EQ(replayed, c.replayed);
        EXPECT_EQ(busy, c.busy);
    }
}

// The tester's way in: kes-tool register sends a recording as the game sends its own.
TEST_F(ReplayServer, KesToolRegisterSendsTheRecordingItIsGiven) {
    // The tool inherits this process's environment, and a proxy set there could draw its requests
    // away from the local server.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"}) unsetenv(v);
    servertest::PlayedGame p = servertest::playGame(31337);
    ASSERT_TRUE(p.recording.finished);
    const std::string path = dir.file("game.kesr");
    // Runs the tool with the same account, score and play time each time; `replay` is appended as
    // further options and may be empty. The tool's output, errors included, is shown if it does
    // not exit with 0.
    auto run = [&](const std::string& replay) {
        // The configuration directory lies in the test's own directory and is the same for both
        // runs. The machine identity made by the first is thus found again by the second, and the
        // user's real settings stay untouched.
        const std::string command =
            "XDG_CONFIG_HOME=" + dir.file("config") + " " KES_BINARY_DIR "/tools/kes-tool register" +
            " --host 127.0.0.1:" + std::to_string(server.port()) +
            " --user anna@example.org --password password1 --speed 100 --score " + std::to_string(p.score) +
            " --game-time " + std::to_string(p.playTime) + replay + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        EXPECT_TRUE(pipe);
        std::string out;
        char buf[4096];
        // Testing `pipe` first keeps fread from a null stream when popen failed; the status is
        // then -1.
        for (std::size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
        const int status = pipe ? pclose(pipe) : -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    };
    // A first registration makes the tool's machine identity, which the recording then names as
    // the game's recorder would.
    run("");
    // SetUp only signs anna up, so the run above made the first registration of a new database,
    // number 1. The recording must be written after this assignment, or the file would name
    // another machine.
    p.recording.machineId = server::sql::openStore(dir.file("scores.db"))->registrationById(1)->machineId;
    std::ofstream(path, std::ios::binary) << file(p.recording);
    run(" --replay " + path);

    auto verified = client.Get("/scores?verified=1");
    ASSERT_TRUE(verified);
    EXPECT_NE(verified->body.find(">" + std::to_string(p.score) + "<"), std::string::npos) << verified->body;

    EXPECT_NE(std::system((KES_BINARY_DIR "/tools/kes-tool register --replay " + dir.file("missing.kesr") +
                           " --user a@b.example --password x >/dev/null 2>&1")
                              .c_str()),
              0);
}

TEST(ReplayLine, TheWorkersLineReadsBackAsWritten) {
    server::ReplayOutcome replayed;
    replayed.kind = server::ReplayOutcome::Kind::replayed;
    replayed.ok = replayed.finished = true;
    replayed.score = 4410;
    replayed.playTime = 61000;
    replayed.ticks = 1526;
    replayed.tickSpan = 61000;
    replayed.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
    replayed.level = 4;
    replayed.gaps = 1525;
    replayed.commonGapShare = 782;
    replayed.gapSpread = 24;
    replayed.presses = 185;
    replayed.commonPressShare = 113;
    replayed.error = "two words\nand a line";
    // The second outcome leaves both strings empty, the case in which a line of fields separated
    // by spaces could lose one or shift those after it.
    server::ReplayOutcome unnamed = replayed;
    unnamed.machineId.clear();
    unnamed.error.clear();
    for (const server::ReplayOutcome& o : {replayed, unnamed}) {
        const server::ReplayOutcome back = server::parseOutcome(server::formatOutcome(o));
        EXPECT_EQ(back.kind, o.kind);
        EXPECT_EQ(back.machineId, o.machineId);
        EXPECT_EQ(back.score, o.score);
        EXPECT_EQ(back.tickSpan, o.tickSpan);
        // The six values all differ, so two fields written or read in the wrong order would show.
        EXPECT_EQ(std::tuple(back.level, back.gaps, back.commonGapShare, back.gapSpread, back.presses,
                             back.commonPressShare),
                  std::tuple(4, 1525u, 782u, 24u, 185u, 113u));
    }
    // An outcome travels as one line, so a newline in the error is turned into a space. That is
    // why the loop above doesn't compare `error`.
    EXPECT_EQ(server::parseOutcome(server::formatOutcome(replayed)).error, "two words and a line");
    EXPECT_EQ(server::parseOutcome("replayed 1 1 5 6 7").kind, server::ReplayOutcome::Kind::failed)
        << "a line of a worker that names no machine field";
    EXPECT_EQ(server::parseOutcome("replayed 1 1 5 6 7 8 - ").kind, server::ReplayOutcome::Kind::failed)
        << "a line of a worker older than the rhythm's fields";
}
