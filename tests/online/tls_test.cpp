// HTTPS to the score server: the real libcurl client against a TLS server on 127.0.0.1 with
// self-signed certificates, handed over as the authority file or not.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>

#include "online/endpoints.h"
#include "online/http_transport.h"
#include "platform/curl/curl_http_client.h"
#include "tls_support.h"

using namespace online;
namespace fs = std::filesystem;

namespace {

class CurlTls : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("kes_tls_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        right = onlinetest::makeCertificate(dir, "right", "IP:127.0.0.1,DNS:localhost");
        other = onlinetest::makeCertificate(dir, "other", "IP:127.0.0.1,DNS:localhost");
        elsewhere = onlinetest::makeCertificate(dir, "elsewhere", "DNS:scores.elsewhere.example");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override {
        for (const char* v : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
        if (!right.made || !other.made || !elsewhere.made)
            GTEST_SKIP() << "openssl could not make certificates";
    }

    // One registration post to `host` trusting `caFile`; the record holds the outcome.
    std::optional<std::string> post(const std::string& host, const std::string& caFile,
                                    const std::string& library = "libcurl.so.4") {
        platform::curl::CurlOptions options;
        options.libraries = {library};
        options.connectTimeoutMs = 5000;
        options.idleTimeoutMs = 5000;
        options.overallTimeoutMs = 10000;
        options.caFile = caFile;
        platform::curl::CurlHttpClient client(options);
        HttpTransport transport(client, host);
        record = {};
        if (!transport.openConnection(record)) return std::nullopt;
        auto reply = transport.postForm(record, "/r0005.asp", "f1=41");
        transport.closeConnection();
        return reply;
    }

    static inline fs::path dir;
    static inline onlinetest::Certificate right, other, elsewhere;
    RegistrationRecord record;
};

}  // namespace

TEST_F(CurlTls, OnlyTheHandedAuthorityAndTheRightNamePass) {
    onlinetest::TlsAnswerServer server(right, "0\n1");
    ASSERT_NE(server.port(), 0) << "the TLS server did not start";
    const std::string port = std::to_string(server.port());

    for (const std::string& host : {"https://127.0.0.1:" + port, "https://localhost:" + port}) {
        auto reply = post(host, right.cert);
        ASSERT_TRUE(reply) << host << ": " << record.message;
        EXPECT_EQ(*reply, "0\n1");
    }
    // The GnuTLS build, taken where the OpenSSL one is missing, checks the same way.
    EXPECT_TRUE(post("https://127.0.0.1:" + port, right.cert, "libcurl-gnutls.so.4")) << record.message;
    EXPECT_FALSE(post("https://127.0.0.1:" + port, other.cert, "libcurl-gnutls.so.4"));
    EXPECT_EQ(record.resultCode, resultcode::transportBase + CURLE_PEER_FAILED_VERIFICATION)
        << record.message;
    struct Refused {
        std::string caFile;
        std::int32_t code;
    };
    const Refused refused[] = {
        {"", CURLE_PEER_FAILED_VERIFICATION},          // the system's authorities never signed it
        {other.cert, CURLE_PEER_FAILED_VERIFICATION},  // another authority with the same names
        {(dir / "missing.pem").string(), CURLE_SSL_CACERT_BADFILE},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(post("https://127.0.0.1:" + port, r.caFile)) << r.caFile;
        EXPECT_EQ(record.resultCode, resultcode::transportBase + r.code)
            << r.caFile << ": " << record.message;
    }
    // Plain http to the TLS port is no way around it: the answer is no HTTP.
    EXPECT_FALSE(post("http://127.0.0.1:" + port, right.cert));
}

TEST_F(CurlTls, ACertificateForAnotherNameIsRefusedEvenWhenTrusted) {
    onlinetest::TlsAnswerServer server(elsewhere, "0");
    ASSERT_NE(server.port(), 0) << "the TLS server did not start";
    EXPECT_FALSE(post("https://127.0.0.1:" + std::to_string(server.port()), elsewhere.cert));
    EXPECT_EQ(record.resultCode, resultcode::transportBase + CURLE_PEER_FAILED_VERIFICATION)
        << record.message;
}
