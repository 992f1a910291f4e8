// The address and password fields of the sign-up, log-in, password and send-game pages, against
// a table of their rules: plausibleEmail directly, and the password rules through the sign-up and
// the new-password forms of a service over SQLite, whose answers must be the table's.
//
// The input: one byte of which forms to post, one byte of the address's length, the address,
// then the password.
#include <array>
#include <string>

#include "fuzz_check.h"
#include "protocol/hex_text.h"
#include "service_fixture.h"

namespace {

// The address: ASCII only, 3 to 64 characters, one "@" with something on either side; before it
// letters, digits and RFC 5322's other atext signs (and dots), after it letters, digits, "-" and
// dots, with a dot inside, none at either end and never two together.
enum Allowed : std::uint8_t { none = 0, local = 1, domain = 2 };

KES_FUZZ_UNCOVERED std::array<std::uint8_t, 256> characterTable() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 'a' + 'A'] = local | domain;
    for (int c = '0'; c <= '9'; ++c) t[c] = local | domain;
    for (char c : std::string_view("!#$%&'*+/=?^_`{|}~")) t[static_cast<unsigned char>(c)] = local;
    t['-'] = t['.'] = local | domain;
    return t;
}

KES_FUZZ_UNCOVERED bool modelEmail(std::string_view a) {
    static const std::array<std::uint8_t, 256> table = characterTable();
    if (a.size() < 3 || a.size() > 64) return false;
    std::size_t ats = 0, at = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] == '@') ++ats, at = i;
    if (ats != 1 || at == 0 || at == a.size() - 1) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i == at) continue;
        if (!(table[static_cast<unsigned char>(a[i])] & (i < at ? local : domain))) return false;
    }
    const std::string_view d = a.substr(at + 1);
    return d.front() != '.' && d.back() != '.' && d.find('.') != std::string_view::npos &&
           d.find("..") == std::string_view::npos;
}

// The password: 8 to 16 characters, each printable ASCII (what the game can type and send alike).
struct PasswordRule {
    bool (*broken)(std::string_view);
    const char* message;
};
const PasswordRule passwordRules[] = {
    {[](std::string_view p) { return p.size() < 8 || p.size() > 16; },
     "The password must have 8 to 16 characters."},
    {[](std::string_view p) {
         for (char c : p)
             if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return true;
         return false;
     },
     "The password may hold letters A-Z, digits, blanks and ASCII signs only."},
};

KES_FUZZ_UNCOVERED std::string modelPasswordProblem(std::string_view p) {
    for (const auto& rule : passwordRules)
        if (rule.broken(p)) return rule.message;
    return {};
}

bool shows(const server::WebResponse& r, const std::string& message) {
    return r.body.find("<p class=\"error\">" + server::escapeHtml(message) + "</p>") != std::string::npos;
}

server::WebResponse post(const kesfuzz::ServiceFixture& fixture, server::ScoreService& service,
                         const char* path, const std::string& body) {
    server::WebRequest q{"POST", path, {}, body, {}, "192.0.2.1"};
    fixture.asBrowser(q);
    return service.handle(q);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const server::ServerConfig config = [] {
        server::ServerConfig c = kesfuzz::fuzzConfig();
        c.signupPerAddress = c.loginPerAddress = c.sendPerAddress = c.sendPerComputer = {0, 60};
        return c;
    }();
    static kesfuzz::ServiceFixture fixture(config);
    kesfuzz::Taker in(data, size);
    const std::uint8_t forms = in.byte();
    const std::uint8_t asked = in.byte();
    const std::size_t length = std::min<std::size_t>(asked, in.size());
    const std::string email(reinterpret_cast<const char*>(in.data()), length);
    const std::string password(reinterpret_cast<const char*>(in.data()) + length, in.size() - length);

    const bool plausible = modelEmail(email);
    KES_FUZZ_CHECK(server::plausibleEmail(email) == plausible);
    KES_FUZZ_CHECK(server::plausibleEmail(password) == modelEmail(password));
    if (plausible)
        KES_FUZZ_CHECK(email.find_first_of(std::string_view("\r\n\0 ,;<>\"", 9)) == std::string::npos);
    if (!(forms & 1)) return 0;

    server::Millis now = 1'800'000'000'000;
    server::ScoreService& service = fixture.restart(&now);
    const std::string problem = modelPasswordProblem(password);
    const std::string fields =
        "email=" + protocol::encodeQueryValue(email) + "&password=" + protocol::encodeQueryValue(password);
    const server::WebResponse signUp = post(fixture, service, "/signup", fields);
    if (!plausible) {
        KES_FUZZ_CHECK(signUp.status == 400 && shows(signUp, "That does not look like an e-mail address."));
    } else if (!problem.empty()) {
        KES_FUZZ_CHECK(signUp.status == 400 && shows(signUp, problem));
    } else {
        KES_FUZZ_CHECK(signUp.status == 200);
        // The same address in other letters is the same account.
        std::string other = email;
        for (char& c : other)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        KES_FUZZ_CHECK(post(fixture, service, "/signup",
                            "email=" + protocol::encodeQueryValue(other) +
                                "&password=" + protocol::encodeQueryValue(password))
                           .status == 409);
        KES_FUZZ_CHECK(post(fixture, service, "/user/login", fields).status == 303);
        KES_FUZZ_CHECK(post(fixture, service, "/user/login", fields + "x").status == 400);
    }
    const server::WebResponse set = post(fixture, service, "/password", "action=set&" + fields + "&code=0");
    KES_FUZZ_CHECK(set.status == 400);
    KES_FUZZ_CHECK(shows(set, problem.empty() ? "That code is wrong or has expired." : problem));
    const server::WebResponse send =
        post(fixture, service, "/password", "action=send&email=" + protocol::encodeQueryValue(email));
    KES_FUZZ_CHECK(send.status == (plausible ? 200 : 400));
    KES_FUZZ_CHECK(fixture.mail().sent.size() == (plausible && problem.empty() ? 1u : 0u));
    if (forms & 2) {
        const server::WebResponse game =
            service.handle({"GET",
                            "/sendgamefromgame.asp",
                            {{"computerid", "67452301-AB89-EFCD-0123-456789ABCDEF"},
                             {"gameid", "23"},
                             {"from", email},
                             {"to", password}},
                            {},
                            {},
                            "192.0.2.1"});
        KES_FUZZ_CHECK(game.status == (plausible && modelEmail(password) ? 200 : 400));
    }
    return 0;
}
