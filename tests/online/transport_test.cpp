// The HTTP transport: the real libcurl client against a loopback server, and the transport's
// own rules over a scripted client.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "build_config.h"
#include "loopback_server.h"
#include "online/endpoints.h"
#include "online/http_transport.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/scripted_http_client.h"

using namespace online;
using testing_online::LoopbackServer;

namespace {

class CurlTransport : public testing::Test {
protected:
    void SetUp() override {
        // The loopback server must be reached directly, whatever proxy the machine sets.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    }

    // One post through a fresh client with short time-outs; the record holds the outcome.
    std::optional<std::string> post(const std::string& host, const std::string& body = "f1=41",
                                    curlplatform::CurlOptions options = shortTimeouts()) {
        curlplatform::CurlHttpClient client(options);
        HttpTransport transport(client, host);
        if (!transport.openConnection(record)) return std::nullopt;
        auto reply = transport.postForm(record, "/r0005.asp", body);
        transport.closeConnection();
        return reply;
    }

    static curlplatform::CurlOptions shortTimeouts() {
        curlplatform::CurlOptions o;
        o.connectTimeoutMs = 2000;
        o.receiveTimeoutMs = 1000;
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
}

TEST_F(CurlTransport, ALongBodyGoesOutWithoutAskingToContinue) {
    std::string body = "f1=" + std::string(3000, 'A');
    auto reply = post(server.host(), body);
    ASSERT_TRUE(reply) << record.message;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, body);
    EXPECT_EQ(LoopbackServer::header(server.requests()[0], "Expect"), "");
}

TEST_F(CurlTransport, AnswersOfTheServerComeBackAsSent) {
    for (const char* answer : {"2", "3", "<html><body>Not here</body></html>", ""}) {
        server.queue({200, answer});
        auto reply = post(server.host());
        ASSERT_TRUE(reply) << answer;
        EXPECT_EQ(*reply, answer);
    }
}

TEST_F(CurlTransport, AStatusOutside2xxIsAFailureWithThatCode) {
    server.queue({500, "0"});
    EXPECT_FALSE(post(server.host()));
    EXPECT_EQ(record.resultCode, 500);
    server.queue({404, "0"});
    EXPECT_FALSE(post(server.host()));
    EXPECT_EQ(record.resultCode, 404);
}

TEST_F(CurlTransport, ALongAnswerIsCutAtOneRead) {
    std::string big(20 * 1024, 'x');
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
        host = gone.host();
    }
    EXPECT_FALSE(post(host));
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 7);  // could not connect
    EXPECT_FALSE(record.message.empty());
    EXPECT_LE(record.message.size(), HttpTransport::errorTextLimit);
}

TEST_F(CurlTransport, AStalledServerRunsIntoTheReceiveTimeout) {
    server.queue({200, "0", 4000});
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(post(server.host()));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 28);  // timed out
    EXPECT_LT(took, std::chrono::milliseconds(3900));
}

TEST_F(CurlTransport, AMissingLibraryNeverReachesTheNetwork) {
    curlplatform::CurlOptions options = shortTimeouts();
    options.libraryName = "libkes-no-such-curl.so.4";
    EXPECT_FALSE(post(server.host(), "f1=", options));
    EXPECT_EQ(record.resultCode, resultcode::libraryMissing);
    EXPECT_EQ(record.message, "Kunde inte hitta libkes-no-such-curl.so.4");
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, ALibraryWithoutTheFunctionsNamesTheFirstOneMissing) {
    curlplatform::CurlOptions options = shortTimeouts();
    options.libraryName = "libz.so.1";  // loads, but is no internet library
    EXPECT_FALSE(post(server.host(), "f1=", options));
    EXPECT_EQ(record.resultCode, resultcode::libraryMissing);
    EXPECT_EQ(record.message, "Kunde inte hitta funktionen curl_easy_init i libz.so.1");
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, BadHostsAreRefusedBeforeAnyConnection) {
    EXPECT_FALSE(post("127.0.0.1/evil?x=1"));
    EXPECT_EQ(record.resultCode, resultcode::transportBase + 3);
    EXPECT_FALSE(post("127.0.0.1:0"));
    EXPECT_FALSE(post(""));
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CurlTransport, CanonicalizeEscapesBlanksAndKeepsEscapes) {
    curlplatform::CurlHttpClient client;
    HttpTransport transport(client, "unused");
    auto url = transport.canonicalizeUrl("http://h.example/a.asp?from=a b@c.se&to=x%26y&n=\xE4");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->find(' '), std::string::npos) << *url;
    EXPECT_NE(url->find("x%26y"), std::string::npos) << *url;
    EXPECT_NE(url->find("a+b@c.se"), std::string::npos) << *url;

    curlplatform::CurlHttpClient missing({"libkes-no-such-curl.so.4"});
    HttpTransport offline(missing, "unused");
    EXPECT_FALSE(offline.canonicalizeUrl("http://h.example/"));
}

// The transport's own rules, whatever the client reports.
TEST(HttpTransport, MissingLibraryMessageAndRepeatedLoading) {
    platform::fake::ScriptedHttpClient client;
    client.loadStatus = {false, "libcurl.so.4", ""};
    HttpTransport transport(client, "score.example");
    RegistrationRecord record;
    record.version = 5;
    EXPECT_FALSE(transport.openConnection(record));
    EXPECT_EQ(record.message, "Kunde inte hitta libcurl.so.4");
    client.loadStatus = {false, "libcurl.so.4", "curl_url_set"};
    EXPECT_FALSE(transport.openConnection(record));
    EXPECT_EQ(record.resultCode, -1);
    EXPECT_EQ(record.message, "Kunde inte hitta funktionen curl_url_set i libcurl.so.4");
    EXPECT_EQ(client.loadCalls(), 2);
    EXPECT_EQ(client.sessionsOpened(), 0);
    EXPECT_EQ(record.version, 5);
}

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
    EXPECT_EQ(record.message.size(), 127u);
    EXPECT_EQ(client.posts().back().host, "score.example");
    EXPECT_EQ(client.posts().back().port, 8080);
    EXPECT_EQ(client.posts().back().maxReply, 16383u);
    EXPECT_EQ(client.posts().back().header, "Content-Type: application/x-www-form-urlencoded");
    EXPECT_EQ(client.posts().back().header.size(), 47u);

    platform::fake::ScriptedHttpClient noSession;
    noSession.sessionOk = false;
    HttpTransport offline(noSession, "score.example");
    EXPECT_FALSE(offline.openConnection(record));
    EXPECT_EQ(record.resultCode, 12007);
    EXPECT_TRUE(noSession.posts().empty());
}

TEST(HttpTransport, HostsCarryAnOptionalPort) {
    auto plain = parseHost("scores.kelvara.example");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "scores.kelvara.example");
    EXPECT_EQ(plain->port, 80);
    auto withPort = parseHost("127.0.0.1:8080");
    ASSERT_TRUE(withPort);
    EXPECT_EQ(withPort->name, "127.0.0.1");
    EXPECT_EQ(withPort->port, 8080);
    for (const char* bad : {"", ":80", "h:", "h:0", "h:65536", "h:8o", "user@h", "h/path", "h?q", "h h"})
        EXPECT_FALSE(parseHost(bad)) << bad;
}

TEST(HttpTransport, HostOverridesMustBeHostNames) {
    setenv("KES_WEB_HOST", "127.0.0.1:8080", 1);
    setenv("KES_REDIRECT_HOST", "evil.example/phish?x=", 1);
    Endpoints endpoints = Endpoints::configured();
    EXPECT_EQ(endpoints.webHost, "127.0.0.1:8080");
    EXPECT_EQ(endpoints.redirectHost, buildconfig::redirectHost);
    unsetenv("KES_WEB_HOST");
    unsetenv("KES_REDIRECT_HOST");
}
