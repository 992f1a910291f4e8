// Damaged score server answers and host settings: never read as a recorded score unless they
// say so, never a host that carries more than a name and a port.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <regex>
#include <string>

#include "online/endpoints.h"
#include "online/score_form.h"
#include "tests/mutations.h"

using online::interpretAnswer;
using online::parseHost;
using online::ServerAnswer;
namespace resultcode = online::resultcode;

namespace {

void checkAnswer(const std::string& answer) {
    const ServerAnswer a = interpretAnswer(answer);
    EXPECT_LE(a.message.size(), online::RegistrationRecord::messageCapacity);
    EXPECT_NE(answer.find(a.message), std::string::npos);
    if (!a.message.empty()) {
        const char c = a.message.front();
        EXPECT_FALSE(c == ' ' || c == '\t' || c == '\r' || c == '\n');
    }
    // Recorded only when the first line really is the number 0 or 1.
    static const std::regex recorded(R"(^[ \t\r\n]*[+-]?0*[01]([^0-9][\s\S]*)?$)");
    if (a.resultCode == resultcode::recorded || a.resultCode == resultcode::recordedToo) {
        EXPECT_TRUE(std::regex_match(answer, recorded)) << '"' << answer << '"';
    }
    static const std::regex number(R"(^[ \t\r\n]*[+-]?[0-9][\s\S]*$)");
    if (!std::regex_match(answer, number)) {
        EXPECT_EQ(a.resultCode, resultcode::unreadableAnswer) << '"' << answer << '"';
    }
}

}  // namespace

TEST(OnlineRobustness, DamagedAnswersNeverReadAsRecorded) {
    const std::vector<std::string> answers = {
        "0\r\n3\r\n",
        "1\n12",
        "2\nunknown user\n",
        "  3\t\r\n  -7 \r\n",
        "<html><head><title>500 Internal Server Error</title></head></html>\r\n",
        "",
    };
    kestest::Mutator mutator(500);
    for (const auto& good : answers) {
        for (std::size_t n = 0; n <= good.size(); ++n) checkAnswer(good.substr(0, n));
        for (int trial = 0; trial < 2000; ++trial) checkAnswer(mutator.damage(good));
    }
}

// Numbers too long for 32 bits saturate instead of wrapping into a small code such as 0.
TEST(OnlineRobustness, OverlongNumbersSaturate) {
    const struct {
        std::string answer;
        std::int32_t code;
        std::int32_t version;
    } cases[] = {
        {std::string(5000, '9'), std::numeric_limits<std::int32_t>::max(), 0},
        {"-" + std::string(5000, '9'), std::numeric_limits<std::int32_t>::min(), 0},
        {"4294967296\n4294967297", std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
        {std::string(5000, '0') + "1\n" + std::string(300, '0') + "5", 1, 5},
        {"-\n7", resultcode::unreadableAnswer, 7},
    };
    for (const auto& c : cases) {
        const ServerAnswer a = interpretAnswer(c.answer);
        EXPECT_EQ(a.resultCode, c.code) << c.answer.substr(0, 20);
        EXPECT_EQ(a.version, c.version) << c.answer.substr(0, 20);
        EXPECT_LE(a.message.size(), online::RegistrationRecord::messageCapacity);
    }
}

// A host the parser accepts is a plain name and a port, and reads back the same.
TEST(OnlineRobustness, DamagedHostsAreRefusedOrPlain) {
    const std::vector<std::string> hosts = {"scores.kelvara.example:8080",
                                            "127.0.0.1",
                                            "a-b_c:1",
                                            "web.kelvara.example:65535",
                                            "https://s.example:8443",
                                            "http://127.0.0.1:8080"};
    kestest::Mutator mutator(80);
    auto check = [](const std::string& text) {
        const auto host = parseHost(text);
        if (!host) return;
        ASSERT_FALSE(host->name.empty());
        for (char c : host->name)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')
                << text;
        EXPECT_GE(host->port, 1);
        EXPECT_TRUE(host->tls || online::isLoopbackName(host->name)) << text;
        std::string rest = text.substr(text.find("://") == std::string::npos ? 0 : text.find("://") + 3);
        if (rest.find(':') == std::string::npos) {
            EXPECT_EQ(host->name, rest);
            EXPECT_EQ(host->port, host->tls ? 443 : 80);
        } else {
            EXPECT_EQ(rest.substr(0, host->name.size() + 1), host->name + ":");
            EXPECT_EQ(std::stoul(rest.substr(host->name.size() + 1)), host->port) << text;
        }
        const auto again = parseHost(host->origin());
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(again->tls, host->tls);
        EXPECT_EQ(again->name, host->name);
        EXPECT_EQ(again->port, host->port);
    };
    for (const auto& good : hosts) {
        for (std::size_t n = 0; n <= good.size(); ++n) check(good.substr(0, n));
        for (int trial = 0; trial < 3000; ++trial) check(mutator.damage(good));
    }
    using namespace std::string_view_literals;
    for (std::string_view bad :
         {"host:65536"sv, "host:99999"sv, "host:0"sv, "host:00000"sv, "host:"sv, ":80"sv, "host:+80"sv,
          "host: 80"sv, "user@host"sv, "host/path"sv, "host?q"sv, "host:80:80x"sv, "h\0st"sv, "host\0:80"sv})
        EXPECT_FALSE(parseHost(bad)) << bad;
}

// A URL parser reads a name ending in a number as an IPv4 address, octal, hex and short forms
// included; only a plain dotted quad is taken, so the address connected to is the one written.
TEST(OnlineRobustness, NumericHostsAreTakenOnlyAsPlainDottedQuads) {
    for (const char* plain : {"127.0.0.1", "10.20.30.40:8443", "0.0.0.0", "255.255.255.255", "host.example",
                              "1.2.3.4a", "h0x7f.example", "0x7g", "x.0xg"})
        EXPECT_TRUE(parseHost(plain)) << plain;
    for (const char* other :
         {"127.040", "127.1", "0x7f.1", "0x7f000001", "2130706433", "127.0.0.010", "1.2.3.04", "1.2.3.0x4",
          "10.0.0.1.5", "1.2.3.256", "example.7", "a.0x", "http://127.0.0.01", "https://0177.0.0.1"})
        EXPECT_FALSE(parseHost(other)) << other;
}
