// The HTTP transport: the real libcurl client against a loopback server, and the transport's
// own rules over a scripted client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "build_config.h"
#include "loopback_server.h"
#include "online/endpoints.h"
#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/registration_attempt.h"
#include "online/score_registration.h"
#include "online_test_support.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/scripted_http_client.h"
#include "quick_clock_system_info.h"

using namespace online;
using onlinetest::LoopbackServer;

namespace {

// Fixture for the tests that run real libcurl. The server and the record live as long as one test,
// so several posts within a test share them, and each assertion on the record has to follow the
// post it is about.
class CurlTransport : public testing::Test {
protected:
    // libcurl reads these variables from the environment, so they must go before the first
    // transfer. They are not put back: the change holds for the rest of the test process.
    void SetUp() override {
        // The loopback server must be reached directly, whatever proxy the machine sets.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    }

    // One post through a fresh client with short time-outs; the record holds the outcome.
    std::optional<std::string> post(const std::string& host, const std::string& body = "f1=41",
                                    platform::curl::CurlOptions options = shortTimeouts()) {
        // The client is new for each call, so the library list and limits in `options` apply to
        // this post alone and nothing carries over from an earlier one.
        platform::curl::CurlHttpClient client(options);
        HttpTransport transport(client, host);
        // A failed open ends the call before anything is posted. The reason is already in
        // `record`, which is where the callers look for it.
        if (!transport.openConnection(record)) return std::nullopt;
        auto reply = transport.postForm(record, "/r0005.asp", body);
        // Runs after a failed post too, as `reply` is then merely empty.
        transport.closeConnection();
        return reply;
    }

    // The limits are kept apart on purpose: idle 1 s, connect 2 s, overall 10 s. The timing tests
    // tell from the elapsed time which one ended a transfer, so moving one limit means checking
    // their bounds again.
    static platform::curl::CurlOptions shortTimeouts() {
        platform::curl::CurlOptions o;
        o.connectTimeoutMs = 2000;
        o.idleTimeoutMs = 1000;
        o.overallTimeoutMs = 10000;
        return o;
    }

    LoopbackServer server;
    RegistrationRecord record;
};

}  // namespace

TEST_F(CurlTransport, PostsTheFormWithOneHeaderAndTheBodyUnchanged) {
    server.queue({200, "0\r\n7\r\n"});
    const std::string body = "f1=2A07&f2=23&fg=&fh=&fi=";
    auto reply = post(server.host(), body);
    // An ASSERT, because the next line dereferences the optional. The message shows the
    // transport's own error text.
    ASSERT_TRUE(reply) << record.message;
    EXPECT_EQ(*reply, "0\r\n7\r\n");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/r0005.asp");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(LoopbackServer::header(requests[0], "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(LoopbackServer::header(requests[0], "User-Agent"), "SpelHttp");
    EXPECT_EQ(LoopbackServer::header(requests[0], "Host"), server.host());
    EXPECT_EQ(LoopbackServer::header(requests[0], "Accept"), "");
}

// For larger posts libcurl may send "Expect: 100-continue" and hold the body back until the server
// agrees. The body here is 3,003 bytes and must go out without that exchange. No answer is queued,
// so the test relies on the server's default answer counting as a success.
TEST_F(CurlTransport, ALongBodyGoesOutWithoutAskingToContinue) {
    std::string body = "f1=" + std::string(3000, 'A');
    auto reply = post(server.host(), body);
    ASSERT_TRUE(reply) << record.message;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_EQ(LoopbackServer::header(server.requests()[0], "Expect"), "");
}

// The transport does not interpret a 200 answer: refusal digits, an HTML page and an empty body
// all come back as replies. With the empty body the optional holds an empty string, which is how
// callers tell it from a failure, where the optional itself is empty.
TEST_F(CurlTransport, AnswersOfTheServerComeBackAsSent) {
    for (const char* answer : {"2", "3", "<html><body>Not here</body></html>", ""}) {
        server.queue({200, answer});
        auto reply = post(server.host());
        ASSERT_TRUE(reply) << answer;
        EXPECT_EQ(*reply, answer);
    }
}

// The body is "0", which the registration would read as a recorded score, so the status has to win
// over the body. The HTTP status goes into `resultCode` as it is, while libcurl's own errors are
// added to `transportBase`.
TEST_F(CurlTransport, AStatusOutside2xxIsAFailureWithThatCode) {
    server.queue({500, "0"});
    EXPECT_FALSE(post(server.host()));
    EXPECT_EQ(record.resultCode, 500);
    server.queue({404, "0"});
    EXPECT_FALSE(post(server.host()));
    EXPECT_EQ(record.resultCode, 404);
}

// An answer over the limit is shortened and still counts as a success. With the 16,383 bytes that
// the scripted test below sees passed to the client, 4,097 of these 20,480 bytes are dropped.
TEST_F(CurlTransport, ALongAnswerIsCutAtOneRead) {
    std::string big(20 * 1024, 'x');
    // Marks the start of the answer, so the comparison below fails if the end was kept instead of
    // the beginning.
    big[0] = '0';
    server.queue({200, big});
    auto reply = post(server.host());
    ASSERT_TRUE(reply) << record.message;
    EXPECT_EQ(reply->size(), HttpTransport::maxReply);
    EXPECT_EQ(*reply, big.substr(0, HttpTransport::maxReply));
}

TEST_F(CurlTransport, NoServerListeningIsATransportFailure) {
    std::string host;
    {
        LoopbackServer gone;  // a port that was free a moment ago and is closed now
        // The name is copied out before the scope closes the server.
        host = gone.host();
    }
    EXPECT_FALSE(post(host));
    // Errors from libcurl are reported as `transportBase` plus the CURLcode, here 7.
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 7);  // could not connect
    EXPECT_FALSE(record.message.empty());
    EXPECT_LE(record.message.size(), HttpTransport::errorTextLimit);
}

// The three limits, scaled down from the game's 60 s, 30 s and 90 s: each fault must end at its
// own limit, neither sooner (the wrong limit cut it) nor much later (none did). libcurl looks at
// a quiet transfer about once a second, hence the second of slack.
class CurlTimeouts : public CurlTransport {
protected:
    static double secondsSince(std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Returns the time and leaves the reply in the member, so a test can check both. The time
    // covers creating the client and opening the connection as well as the transfer.
    // RecordProperty writes it to the test report.
    double timedPost(const std::string& host, platform::curl::CurlOptions options) {
        auto start = std::chrono::steady_clock::now();
        reply = post(host, "f1=41", options);
        double took = secondsSince(start);
        RecordProperty("seconds", std::to_string(took));
        return took;
    }
    std::optional<std::string> reply;
};

// The server holds its answer for 4 s. The upper bound of 2.5 s lies below that and below the
// overall limit of 10 s, so only an earlier limit can satisfy it.
TEST_F(CurlTimeouts, ASilentServerIsGivenUpAfterTheIdleLimit) {
    server.queue({200, "0", 4000});
    double took = timedPost(server.host(), shortTimeouts());
    EXPECT_FALSE(reply);
    // 28 is libcurl's code for a time-out whichever limit ran out, so the code alone does not tell
    // them apart; the two bounds on the time do.
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 28);
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 2.5);
}

TEST_F(CurlTimeouts, ATrickleOfBytesIsCutAtTheOverallLimit) {
    // Headers at once, then one byte every 0.3 s: each byte comes well within the idle limit, and
    // the whole body would take 12 s, so only the overall limit ends it near 3 s.
    LoopbackServer::Response trickle{200, std::string(40, '0')};
    trickle.byteIntervalMs = 300;
    server.queue(trickle);
    platform::curl::CurlOptions options = shortTimeouts();
    options.overallTimeoutMs = 3000;
    double took = timedPost(server.host(), options);
    // About ten bytes have arrived by then, but a body cut off by a time-out is a failure and is
    // not handed out as a short reply.
    EXPECT_FALSE(reply);
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 28);
    EXPECT_GE(took, 2.9);
    EXPECT_LT(took, 6.0);
}

TEST_F(CurlTimeouts, SlowHeadersWithBytesMovingAreNotIdle) {
    // About 90 bytes of status line and headers at one byte per 40 ms: 3.5 s of headers, never
    // 1 s without a byte.
    LoopbackServer::Response slow{200, "0\n1"};
    slow.byteIntervalMs = 40;
    // Without this the headers would go out at once and the three body bytes would take about 0.12
    // s, far too short to test the limits.
    slow.trickleHeaders = true;
    server.queue(slow);
    double took = timedPost(server.host(), shortTimeouts());
    ASSERT_TRUE(reply) << record.message;
    EXPECT_EQ(*reply, "0\n1");
    // More than 2 s is longer than both the idle and the connect limit, so this success shows that
    // neither is counted against a response that keeps moving.
    EXPECT_GT(took, 2.0);
}

// With the listening queue full, the connection attempt stays unanswered and no transfer begins.
// The idle limit of 1 s plus its second of slack would end it by about 2 s, so the lower bound of
// 2.4 s shows that the connect limit did.
TEST_F(CurlTimeouts, AConnectThatNeverCompletesRunsToTheConnectLimit) {
    LoopbackServer::FullBacklog backlog;
    // The test means nothing if the connection can complete, so it stops here when the backlog
    // could not be filled.
    ASSERT_TRUE(backlog.full()) << "the kernel completed every connection";
    platform::curl::CurlOptions options = shortTimeouts();
    options.connectTimeoutMs = 2500;  // longer than the idle limit, which must not cut in
    double took = timedPost(backlog.host(), options);
    EXPECT_FALSE(reply);
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 28);
    EXPECT_GE(took, 2.4);
    EXPECT_LT(took, 4.0);
}

// The names are tried in order, and one that does not load or lacks the functions gives way to the
// next. When all fail, a library that loaded but lacked a function is reported before one that was
// not found: the fourth case names libz, though it comes second. When none loads, the first name
// is reported, as in the last case.
TEST_F(CurlTransport, TheLibraryIsFoundUnderEitherDebianName) {
    struct Case {
        std::vector<std::string> libraries;
        bool ok;
        std::string library, function;
    };
    const Case cases[] = {
        {{"libcurl.so.4", "libcurl-gnutls.so.4"}, true, "libcurl.so.4", ""},
        {{"libkes-no-such-curl.so.4", "libcurl-gnutls.so.4"}, true, "libcurl-gnutls.so.4", ""},
        {{"libz.so.1", "libcurl-gnutls.so.4"}, true, "libcurl-gnutls.so.4", ""},
        {{"libkes-no-such-curl.so.4", "libz.so.1"}, false, "libz.so.1", "curl_easy_init"},
        {{"libkes-no-such-curl.so.4", "libkes-none.so"}, false, "libkes-no-such-curl.so.4", ""},
    };
    for (const Case& c : cases) {
        platform::curl::CurlOptions options = shortTimeouts();
        options.libraries = c.libraries;
        platform::curl::CurlHttpClient client(options);
        platform::HttpLoadStatus status = client.load();
        EXPECT_EQ(status.ok, c.ok) << c.libraries[0];
        EXPECT_EQ(status.library, c.library) << c.libraries[0];
        EXPECT_EQ(status.function, c.function) << c.libraries[0];
        if (!c.ok) continue;
        server.queue({200, "0"});
        // `post` builds a second client from the same options, so this checks that the library
        // chosen by `load` also carries a real transfer, not just that its functions were found.
        EXPECT_TRUE(post(server.host(), "f1=", options)) << status.library << ": " << record.message;
    }
}

TEST_F(CurlTransport, AMissingLibraryNeverReachesTheNetwork) {
    platform::curl::CurlOptions options = shortTimeouts();
    options.libraries = {"libkes-no-such-curl.so.4"};
    EXPECT_FALSE(post(server.host(), "f1=", options));
    EXPECT_EQ(record.resultCode, resultcode::libraryMissing);
    EXPECT_EQ(record.message, "Kunde inte hitta libkes-no-such-curl.so.4");
    // The failure comes from opening the connection, before any socket is used, so the server must
    // have seen nobody.
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, ALibraryWithoutTheFunctionsNamesTheFirstOneMissing) {
    platform::curl::CurlOptions options = shortTimeouts();
    // This takes the other branch of the message: the file is there, so the text names both the
    // function and the library it was sought in.
    options.libraries = {"libz.so.1"};  // loads, but is no internet library
    EXPECT_FALSE(post(server.host(), "f1=", options));
    EXPECT_EQ(record.resultCode, resultcode::libraryMissing);
    EXPECT_EQ(record.message, "Kunde inte hitta funktionen curl_easy_init i libz.so.1");
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, BadHostsAreRefusedBeforeAnyConnection) {
    EXPECT_FALSE(post("127.0.0.1/evil?x=1"));
    // 3 is libcurl's code for a malformed URL. The refusal of a bad host is reported in the same
    // range as libcurl's own errors.
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 3);
    EXPECT_FALSE(post("127.0.0.1:0"));
    EXPECT_FALSE(post(""));
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, CanonicalizeEscapesBlanksAndKeepsEscapes) {
    platform::curl::CurlHttpClient client;
    HttpTransport transport(client, "unused");
    // The URL holds a blank, an escape that is already there and a raw byte above ASCII. The last
    // must not make the call fail; how it is written in the result is not checked.
    auto url = transport.canonicalizeUrl("http://h.example/a.asp?from=a b@c.se&to=x%26y&n=\xE4");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->find(' '), std::string::npos) << *url;
    // Escaping the percent sign again would give "x%2526y", and undoing the escape would let the
    // "&" split the parameter in two.
    EXPECT_NE(url->find("x%26y"), std::string::npos) << *url;
    // The blank becomes "+", the form used in queries, and "@" stays as it is.
    EXPECT_NE(url->find("a+b@c.se"), std::string::npos) << *url;

    // Canonicalizing needs the library although it sends nothing, so without libcurl there is no
    // result rather than the URL unchanged.
    platform::curl::CurlOptions missingOptions;
    missingOptions.libraries = {"libkes-no-such-curl.so.4"};
    platform::curl::CurlHttpClient missing(missingOptions);
    HttpTransport offline(missing, "unused");
    EXPECT_FALSE(offline.canonicalizeUrl("http://h.example/"));
}

// The transport's own rules, whatever the client reports.
TEST(HttpTransport, MissingLibraryMessageAndRepeatedLoading) {
    platform::fake::ScriptedHttpClient client;
    // An empty function name means that the library itself was not found; a name there, as in the
    // second round, means that it loaded but lacked that function.
    client.loadStatus = {false, "libcurl.so.4", ""};
    HttpTransport transport(client, "score.example");
    RegistrationRecord record;
    // A mark to show that a failed open writes the outcome only and leaves the rest of the record
    // alone.
    record.version = 5;
    EXPECT_FALSE(transport.openConnection(record));
    EXPECT_EQ(record.message, "Kunde inte hitta libcurl.so.4");
    client.loadStatus = {false, "libcurl.so.4", "curl_url_set"};
    EXPECT_FALSE(transport.openConnection(record));
    EXPECT_EQ(record.resultCode, -1);
    EXPECT_EQ(record.message, "Kunde inte hitta funktionen curl_url_set i libcurl.so.4");
    // A failed load is not remembered: the second open asks the client again and reports the new
    // reason.
    EXPECT_EQ(client.loadCalls(), 2);
    EXPECT_EQ(client.sessionsOpened(), 0);
    EXPECT_EQ(record.version, 5);
}

// `resultCode` holds either the server's answer or a failure code, so the two ranges must stay
// apart. Small codes from the client would pass for answers, 0 even for a recorded score, and -1
// for a missing library; all of them become `transportBase`. A code such as 12028 is kept.
TEST(HttpTransport, FailuresNeverReadAsAnswers) {
    platform::fake::ScriptedHttpClient client;
    HttpTransport transport(client, "score.example:8080");
    RegistrationRecord record;
    ASSERT_TRUE(transport.openConnection(record));
    for (std::int32_t code : {0, 1, 2, 3, -1}) {
        client.queueFailure(code, "odd");
        EXPECT_FALSE(transport.postForm(record, "/r0005.asp", "x"));
        EXPECT_EQ(record.resultCode, resultcode::transportBase) << code;
    }
    client.queueFailure(12028, std::string(300, 'e'));
    EXPECT_FALSE(transport.postForm(record, "/r0005.asp", "x"));
    EXPECT_EQ(record.resultCode, 12028);
    // The 300 characters of error text are cut to 127.
    EXPECT_EQ(record.message.size(), 127u);
    EXPECT_EQ(client.posts().back().host, "score.example");
    EXPECT_EQ(client.posts().back().port, 8080);
    // The host was given without a scheme and is not on loopback, so TLS is used even with port
    // 8080.
    EXPECT_TRUE(client.posts().back().tls);
    EXPECT_EQ(client.posts().back().maxReply, 16383u);
    EXPECT_EQ(client.posts().back().header, "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(client.posts().back().header.size(), 47u);

    platform::fake::ScriptedHttpClient noSession;
    // Here the library loads but no session can be opened. The record still holds 12028 from
    // above, so the new code must replace it.
    noSession.sessionOk = false;
    HttpTransport offline(noSession, "score.example");
    EXPECT_FALSE(offline.openConnection(record));
    EXPECT_EQ(record.resultCode, 12007);
    EXPECT_TRUE(noSession.posts().empty());
}

TEST(HttpTransport, HostsAreHttpsUnlessOnLoopback) {
    struct Case {
        const char* text;
        bool tls;
        const char* name;
        std::uint16_t port;
        const char* origin;
    };
    const Case cases[] = {
        {"scores.kelvara.example", true, "scores.kelvara.example", 443, "https://scores.kelvara.example"},
        {"https://scores.example:8443", true, "scores.example", 8443, "https://scores.example:8443"},
        {"127.0.0.1:8080", false, "127.0.0.1", 8080, "http://127.0.0.1:8080"},
        {"http://localhost", false, "localhost", 80, "http://localhost"},
        {"http://127.200.0.9:80", false, "127.200.0.9", 80, "http://127.200.0.9"},
        {"https://127.0.0.1:9443", true, "127.0.0.1", 9443, "https://127.0.0.1:9443"},
        {"128.0.0.1", true, "128.0.0.1", 443, "https://128.0.0.1"},
    };
    for (const Case& c : cases) {
        auto host = parseHost(c.text);
        ASSERT_TRUE(host) << c.text;
        EXPECT_EQ(host->tls, c.tls) << c.text;
        EXPECT_EQ(host->name, c.name) << c.text;
        EXPECT_EQ(host->port, c.port) << c.text;
        EXPECT_EQ(host->origin(), c.origin) << c.text;
    }
    // Plain http leaves the machine only in the clear, so it is refused for any other host, also
    // for names that merely start like a loopback address.
    for (const char* bad : {"",
                            ":80",
                            "h:",
                            "h:0",
                            "h:65536",
                            "h:8o",
                            "user@h",
                            "h/path",
                            "h?q",
                            "h h",
                            "http://scores.example",
                            "http://127.0.0.1.evil.example",
                            "http://127.0.0",
                            "http://127.0.0.256",
                            "ftp://h",
                            "HTTPS://h",
                            "https://",
                            "https://u@h",
                            "https://h/p",
                            "https://h:443/",
                            "https://h#f",
                            "http://localhost.evil"})
        EXPECT_FALSE(parseHost(bad)) << bad;
}

TEST(HttpTransport, HostOverridesMustBeHostNames) {
    // The overrides are judged one by one. This one is plain http to a host off loopback and the
    // redirect host carries a path and a query, so both fall back to the built-in values, while
    // the valid web host is still taken.
    setenv("KES_SCORE_HOST", "http://evil.example", 1);
    setenv("KES_WEB_HOST", "127.0.0.1:8080", 1);
    setenv("KES_REDIRECT_HOST", "https://evil.example/phish?x=", 1);
    // The test does not create this file; the path is expected back just as it was set.
    setenv("KES_CA_FILE", "/tmp/kes-test-ca.pem", 1);
    Endpoints endpoints = Endpoints::configured();
    EXPECT_EQ(endpoints.scoreHost, buildconfig::scoreHost);
    EXPECT_EQ(endpoints.webHost, "127.0.0.1:8080");
    EXPECT_EQ(endpoints.redirectHost, buildconfig::redirectHost);
    EXPECT_EQ(configuredCaFile(), "/tmp/kes-test-ca.pem");
    // The environment belongs to the whole process, so the overrides must be cleared for later
    // tests. The check that follows also shows that the CA file is looked up on each call and not
    // kept from the first.
    for (const char* v : {"KES_SCORE_HOST", "KES_WEB_HOST", "KES_REDIRECT_HOST", "KES_CA_FILE"}) unsetenv(v);
    EXPECT_EQ(configuredCaFile(), buildconfig::caFile);
}

// After a recorded answer with a login code the game's recording follows, keyed by that code; it
// never changes what the registration reports.
TEST(ScoreRegistration, ARecordedScoreSendsItsRecordingWithTheLoginCode) {
    // The first line of an answer is the result and the third the login code. A recording is
    // posted only when the result is 0 and there is a code, which makes two posts; otherwise there
    // is one.
    struct Case {
        const char* what;
        std::string answer;
        bool replayFails;
        std::size_t posts;
    } cases[] = {
        {"recorded with a code", "0\r\n1\r\nAbC-123\r\n", false, 2},
        {"recorded, the proof refused", "0\r\n1\r\nAbC-123\r\n", true, 2},
        {"recorded without a code", "0\r\n1\r\n", false, 1},
        {"unknown user", "2\r\n1\r\nAbC-123\r\n", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::fake::ScriptedHttpClient client;
        platform::fake::MemoryStore store;
        onlinetest::QuickClockSystemInfo system;
        MachineIdentity identity(store, system);
        HttpTransport transport(client, "score.example");
        ScoreRegistration registration(transport, identity, system, onlinetest::testKey);
        registration.setFixedSpeed(100);
        // Scripted answers are used in order: the first goes to the registration and the next, if
        // queued, to the recording.
        client.queueReply(c.answer);
        if (c.replayFails) client.queueFailure(400, "Bad Request");
        RegistrationRecord record;
        record.userName = "a@b.example";
        record.score = 700;
        // The zero byte and 0xFF show that the recording is sent as binary data, neither ended at
        // a zero nor converted.
        record.replayFile = {'K', 'E', 'S', 'R', 0, 0xFF};
        const int status = registration.registerScore(record);
        ASSERT_EQ(client.posts().size(), c.posts);
        // In the second case the recording fails with 400, yet the status and `resultCode` stay 0,
        // since they speak for the registration alone. For the unknown user the status is -2 and
        // `resultCode` is 2.
        EXPECT_EQ(status, c.answer[0] == '0' ? 0 : -2);
        EXPECT_EQ(record.resultCode, c.answer[0] - '0');
        if (c.posts == 2) {
            EXPECT_EQ(client.posts()[1].path, "/replay.asp?logincode=AbC-123");
            // The length is given because a string built from the literal alone would end at the
            // zero byte and hold only "KESR".
            EXPECT_EQ(client.posts()[1].body, std::string("KESR\0\xFF", 6));
            EXPECT_EQ(record.loginCode, "AbC-123");
        }
    }
}

// A game registering over a scripted client whose registration is recorded with a code and
// whose recording is answered 503 `busyAnswers` times, then taken.
struct BusyReplayServer {
    // Queues the answers in the order the posts will ask for them. With `busyAnswers` 2 that is
    // the registration, two 503s and "verified".
    BusyReplayServer(std::chrono::milliseconds firstWait, std::chrono::milliseconds window, int busyAnswers) {
        identity.ensure();
        registration.setFixedSpeed(100);
        registration.setReplayRetry(firstWait, window);
        client.queueReply("0\r\n1\r\nAbC-123\r\n");
        for (int i = 0; i < busyAnswers; ++i) client.queueFailure(503, "Service Unavailable");
        client.queueReply("verified\n");
        record.userName = "a@b.example";
        record.score = 700;
        record.replayFile = {'K', 'E', 'S', 'R'};
    }
    // Starts `attempt` and waits for its outcome, which the retry never holds up.
    static RegistrationRecord outcomeOf(RegistrationAttempt& attempt, const RegistrationRecord& record) {
        // The attempt works on its own thread, so the outcome is polled for; `takeOutcome` gives
        // nothing until it is ready.
        attempt.start(record);
        std::optional<RegistrationRecord> outcome;
        while (!(outcome = attempt.takeOutcome())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return *outcome;
    }

    // The order of the members matters: `identity`, `transport` and `registration` are built from
    // members above them and must be destroyed before those.
    platform::fake::ScriptedHttpClient client;
    platform::fake::MemoryStore store;
    onlinetest::QuickClockSystemInfo system;
    MachineIdentity identity{store, system};
    HttpTransport transport{client, "score.example"};
    ScoreRegistration registration{transport, identity, system, onlinetest::testKey};
    RegistrationRecord record;
};

// A recording the server was too busy for is posted again in the background, after the attempt's
// outcome is out, with waits that double, until it is taken or the code's time is nearly up; the
// next attempt or the quit ends the retry at once.
TEST(ScoreRegistration, ABusyServersRecordingIsRetriedAfterTheOutcomeWithinTheCodesTime) {
    struct Case {
        const char* what;
        int busyAnswers;
        std::size_t replayPosts;
    } cases[] = {
        {"taken at the third try", 2, 3},
        {"busy for longer than the code lives", 50, 4},  // the post, then 20, 60 and 140 ms on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusyReplayServer s(std::chrono::milliseconds(20), std::chrono::milliseconds(250), c.busyAnswers);
        {
            // Declared after `s` and in a scope of its own, so the attempt is gone before
            // `s.client` is read below and before `s` is destroyed.
            RegistrationAttempt attempt(s.registration);
            EXPECT_EQ(BusyReplayServer::outcomeOf(attempt, s.record).resultCode, 0);
            // The outcome is out before the retries are done, and destroying the attempt would cut
            // them short. The wait lets them run to their end so that they can be counted.
            attempt.waitForWorker();
        }
        // The extra one is the registration itself, which is posted once and not repeated with the
        // recording.
        ASSERT_EQ(s.client.posts().size(), 1 + c.replayPosts);
        for (std::size_t i = 1; i < s.client.posts().size(); ++i)
            EXPECT_EQ(s.client.posts()[i].path, "/replay.asp?logincode=AbC-123");
    }

    // The outcome does not wait for a retry 30 s away, and the quit during the wait ends it at once.
    BusyReplayServer s(std::chrono::seconds(30), std::chrono::minutes(4), 1);
    // Held by pointer so that the test can destroy it at a chosen moment, while the retry is still
    // waiting, and time that alone.
    auto attempt = std::make_unique<RegistrationAttempt>(s.registration);
    const auto start = std::chrono::steady_clock::now();
    BusyReplayServer::outcomeOf(*attempt, s.record);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const auto quit = std::chrono::steady_clock::now();
    attempt.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(1));
    // The registration and the first try at the recording. The retry due after 30 s was dropped
    // and not sent early on the way out.
    EXPECT_EQ(s.client.posts().size(), 2u);
}
