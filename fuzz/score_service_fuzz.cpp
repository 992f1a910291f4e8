// The whole score service, as strangers reach it: a script of requests (method, path and query,
// cookie, body) over a fresh SQLite store, each answer checked against what must always hold and
// against a model of the accounts the script made.
//
// The script: requests separated by a line "%%". A request is a line "METHOD TARGET [CLIENT]",
// then the Cookie header's line, then the body. "FORM USER PASSWORD SCORE [CLIENT]" posts the
// score form the game would send; "WAIT SECONDS" moves the clock on. In a target, cookie or
// body, "$CODE" stands for the last login code handed out, "$COOKIE" for the last session cookie
// and "$MAIL" for the last code mailed, as a browser and a player would carry them on.
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "fuzz_check.h"
#include "protocol/score_form.h"
#include "protocol/score_form_reader.h"
#include "service_fixture.h"
#include "web_check.h"

namespace {

using server::WebRequest;
using server::WebResponse;

constexpr std::size_t maxRequests = 24;

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + separator.size();
    }
}

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    for (auto w : split(line, " "))
        if (!w.empty()) out.emplace_back(w);
    return out;
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string header(const WebResponse& r, std::string_view name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return v;
    return {};
}

// What the player holds, and what the service made of their accounts.
struct Model {
    std::map<std::string, std::string> passwords;  // by the address as the store keys it
    std::string loginCode, cookie, mailCode;
    std::string cookieOwner;             // whose session `cookie` is, as the store keys the address
    std::set<std::string> secrets;       // every password sent and every code handed out
    std::string publicText;              // everything else the script sent, which a page may echo
    std::set<std::string> publicValues;  // the same, value by value
};

std::string gameForm(const std::string& user, const std::string& password, std::int32_t score,
                     const server::ServerConfig& config) {
    protocol::ScoreForm f;
    f.speed = 98;
    f.system = "CPU INTEL PENTIUM Ver 6.1 Build 0";
    f.checksum = 0x1234ABCD;
    f.length = 250000;
    f.machineId = "67452301-AB89-EFCD-0123-456789ABCDEF";
    f.userName = user;
    f.gameId = 23;
    f.password = password;
    f.score = score;
    f.gameTime = 61000;
    f.totalTime = 3600000;
    f.scoreAndUser = protocol::scoreAndUser(score, user);
    f.lengthPlusScore = protocol::lengthPlusScore(f.length, score);
    f.checks = protocol::CounterCells::encode(score < 0 ? -score : score);
    return protocol::writeScoreForm(f, config.scrambleKey);
}

// Every page the service can show, with nothing of the script in it: a password found here is
// no leak.
const std::string& vocabulary() {
    static const std::string text = [] {
        server::ServerConfig config = kesfuzz::fuzzConfig();
        kesfuzz::ServiceFixture fixture(config);
        server::Millis now = 1'800'000'000'000;
        server::ScoreService& service = fixture.restart(&now);
        std::string all;
        auto ask = [&](const char* method, const char* path, const server::Params& query, std::string body) {
            WebRequest q{method, path, query, std::move(body), {}, "192.0.2.9"};
            fixture.asBrowser(q);
            const WebResponse r = service.handle(q);
            all += r.body;
            for (const auto& header : r.headers) all += "\n" + header.second;
        };
        for (const char* path :
             {"/", "/scores", "/signup", "/password", "/user/default.asp", "/dll/", "/version.asp", "/none"})
            ask("GET", path, {}, {});
        ask("GET", "/redirect.asp", {{"button", "ovista"}}, {});
        ask("GET", "/sendgamefromgame.asp", {}, {});
        ask("POST", "/signup", {}, "email=x&password=y");
        ask("POST", "/signup", {}, "email=a@b.org&password=y");
        ask("POST", "/signup", {}, "email=a@b.org&password=yyyyyyyy");
        ask("POST", "/signup", {}, "email=a@b.org&password=yyyyyyyy");
        ask("POST", "/user/login", {}, "email=a@b.org&password=x");
        ask("POST", "/user/logout", {}, {});  // its way on to the list
        ask("POST", "/password", {}, "action=send&email=a@b.org");
        ask("POST", "/password", {}, "action=send&email=x");
        ask("POST", "/password", {}, "action=set&email=a@b.org&password=x");
        ask("POST", "/password", {}, "action=set&email=a@b.org&password=yyyyyyyy&code=1");
        // The form reader's refusals name fields and faults in words of their own.
        for (const char* form : {"f1=", "f1=123", "f1=zz", "f1", "f1=00&f1=00"})
            ask("POST", "/r0005.asp", {}, form);
        ask("GET", "/r0005.asp", {}, {});
        ask("PUT", "/signup", {}, {});
        ask("POST", "/replay.asp", {}, {});
        // A player with a score: the list, their page, a new password, a game sent.
        ask("POST", "/r0005.asp", {}, gameForm("a@b.org", "yyyyyyyy", 100, config));
        ask("GET", "/scores", {}, {});
        WebRequest logIn{"POST", "/user/login", {}, "email=a@b.org&password=yyyyyyyy", {}, "192.0.2.9"};
        fixture.asBrowser(logIn);
        WebResponse session = service.handle(logIn);
        for (const auto& [k, v] : session.headers)
            if (k == "Set-Cookie" && v.starts_with("kes_session="))
                all += service.handle({"GET", "/user/", {}, {}, v.substr(0, v.find(';')), "192.0.2.9"}).body;
        const std::string& mail = fixture.mail().sent.at(0).body;
        const std::string code = mail.substr(mail.find("Your code: ") + 11, 32);
        ask("POST", "/password", {}, "action=set&email=a@b.org&password=zzzzzzzz&code=" + code);
        ask("GET", "/sendgamefromgame.asp",
            {{"computerid", "67452301-AB89-EFCD-0123-456789ABCDEF"},
             {"gameid", "23"},
             {"from", "a@b.org"},
             {"to", "c@d.org"}},
            {});
        return all;
    }();
    return text;
}

const std::set<int> documented = {200, 302, 303, 400, 403, 404, 405, 409, 413, 429, 503};

// The secret-bearing fields of a request; everything else in it is its own public text.
bool secretField(std::string_view name) {
    return name == "password" || name == "code" || name == "logincode";
}

void noteRequest(const WebRequest& q, Model& m) {
    auto note = [&](const server::Params& params) {
        for (const auto& [k, v] : params) {
            m.publicText += k + "\n";
            m.publicValues.insert(k);
            if (k == "password") m.secrets.insert(v);
            if (!secretField(k)) {
                m.publicText += v + "\n";
                m.publicValues.insert(v);
            }
        }
    };
    note(q.query);
    if (q.path == "/r0005.asp") {
        protocol::FormFields fields = protocol::readFormFields(q.body, kesfuzz::fuzzConfig().scrambleKey);
        // The reader quotes back to its sender a piece that is no field (up to 40 bytes) and the
        // name of a field it cannot read, as they came.
        for (std::size_t at = 0; at <= q.body.size();) {
            const std::size_t end = std::min(q.body.find('&', at), q.body.size());
            const std::string part = q.body.substr(at, end - at);
            m.publicValues.insert(part.substr(0, 40));
            m.publicValues.insert(part.substr(0, part.find('=')));
            at = end + 1;
        }
        for (const auto& [k, v] : fields.fields) {
            if (k == "f3")
                m.secrets.insert(v);
            else {
                m.publicText += v + "\n";
                m.publicValues.insert(v);
            }
        }
    } else {
        note(server::parseUrlEncoded(q.body));
    }
    m.publicText += q.path + "\n";
}

// A secret may stand in an answer only where it belongs: the login code in its registration's
// answer, a session cookie in its Set-Cookie header, a mailed code nowhere; or where the script
// itself put it into a field that is shown.
void checkSecrets(const WebRequest& q, const WebResponse& r, const Model& m, const std::string& issuedCode,
                  const std::string& issuedCookie) {
    std::string shown = r.body;
    for (const auto& [k, v] : r.headers)
        if (k != "Set-Cookie") shown += "\n" + v;
    // Where the answer shows a text of the script's again.
    std::vector<std::pair<std::size_t, std::size_t>> echoes;
    for (const std::string& value : m.publicValues) {
        if (value.size() < 3) continue;
        for (const std::string& form : {value, server::escapeHtml(value)})
            for (std::size_t at = shown.find(form); at != std::string::npos; at = shown.find(form, at + 1))
                echoes.emplace_back(at, at + form.size());
    }
    // Numbers and times are the pages' own too: places, scores, counts, dates.
    static const std::regex figures("[0-9 :UTC-]+");
    for (const std::string& secret : m.secrets) {
        // A secret with blanks or line ends can be read out of the service's own wording, which runs
        // words together with both; the ones without are what a leak shows.
        if (secret.size() < 6 || secret == issuedCode || std::regex_match(secret, figures) ||
            secret.find_first_of(" \t\r\n") != std::string::npos ||
            m.publicText.find(secret) != std::string::npos)
            continue;
        // A page writes a text of markup signs escaped: such a secret found as it is there is the
        // page's own markup (an unescaped one breaks the page, which htmlProblem finds).
        const std::string escaped = server::escapeHtml(secret);
        const bool html = r.contentType.starts_with("text/html");
        std::vector<std::string> forms{escaped};
        if (!html || escaped == secret) forms.push_back(secret);
        for (const std::string& form : forms) {
            if (vocabulary().find(form) != std::string::npos) continue;
            for (std::size_t at = shown.find(form); at != std::string::npos; at = shown.find(form, at + 1)) {
                // A piece of an echo beside the page's own text is no leak.
                const bool echoed = std::any_of(echoes.begin(), echoes.end(), [&](const auto& e) {
                    return e.first < at + form.size() && at < e.second;
                });
                if (!echoed)
                    std::fprintf(stderr, "a secret (\"%s\") in the answer to %s %s\n", secret.c_str(),
                                 q.method.c_str(), q.path.c_str());
                KES_FUZZ_CHECK(echoed);
            }
        }
    }
    if (!issuedCookie.empty()) KES_FUZZ_CHECK(shown.find(issuedCookie) == std::string::npos);
}

void checkShape(const WebRequest& q, const WebResponse& r, const server::ServerConfig& config) {
    if (!documented.contains(r.status)) std::fprintf(stderr, "status %d\n", r.status);
    KES_FUZZ_CHECK(documented.contains(r.status));
    // The service's own failures: the store never fails here, the worker is never busy, and
    // nothing else may reach the frontend, which would answer 500.
    KES_FUZZ_CHECK(r.body != "database unavailable\n");
    KES_FUZZ_CHECK(r.status != 503);
    for (const auto& [k, v] : r.headers) {
        // The watch page sets its own policy: it runs the engine's scripts.
        KES_FUZZ_CHECK(
            k == "Location" || k == "Set-Cookie" || k == "Cache-Control" || k == "Retry-After" ||
            k == "Allow" ||
            (k == "Content-Security-Policy" && (q.path.starts_with("/watch/") || q.path == "/play")));
        KES_FUZZ_CHECK(v.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    }
    const std::string location = header(r, "Location");
    KES_FUZZ_CHECK((r.status == 302 || r.status == 303) == !location.empty());
    if (!location.empty()) {
        if (!kesfuzz::linkAllowed(location, config)) std::fprintf(stderr, "Location: %s\n", location.c_str());
        KES_FUZZ_CHECK(kesfuzz::linkAllowed(location, config));
    }
    for (const auto& [k, v] : r.headers) {
        static const std::regex set(
            "kes_session=([0-9a-f]{32})?; Path=/; Max-Age=[0-9]+; HttpOnly; SameSite=Strict|"
            "kes_form=[0-9a-f]{32}; Path=/; HttpOnly; SameSite=Strict|"
            "kes_lang=(en|sv); Path=/; Max-Age=31536000; SameSite=Lax(; Secure)?");
        if (k == "Set-Cookie") KES_FUZZ_CHECK(std::regex_match(v, set));
    }
    if (r.contentType.starts_with("text/html")) {
        const std::string problem = kesfuzz::htmlProblem(r.body, config);
        if (!problem.empty())
            std::fprintf(stderr, "%s %s: %s\n%s\n", q.method.c_str(), q.path.c_str(), problem.c_str(),
                         r.body.c_str());
        KES_FUZZ_CHECK(problem.empty());
    } else {
        KES_FUZZ_CHECK(r.contentType.starts_with("text/plain") ||
                       (q.path == "/style.css" && r.status == 200) ||
                       (q.path.starts_with("/watch/") && q.path.ends_with("/recording") && r.status == 200 &&
                        r.contentType == "application/octet-stream"));
    }
}

// The answers whose outcome the accounts decide.
void checkAgainstModel(const WebRequest& q, const WebResponse& r, Model& m,
                       const server::ServerConfig& config, server::Store& store) {
    if (r.status == 429) return;
    const std::string version = std::to_string(config.gameVersion);
    if (q.path == "/r0005.asp" && q.method == "POST") {
        const protocol::ScoreFormReading read = protocol::readScoreForm(q.body, config.scrambleKey);
        if (!read.form) {
            KES_FUZZ_CHECK(r.status == 400);
            return;
        }
        auto account = m.passwords.find(server::emailKey(read.form->userName));
        if (account == m.passwords.end()) {
            KES_FUZZ_CHECK(r.body == "2\n" + version + "\n");
        } else if (account->second != read.form->password) {
            KES_FUZZ_CHECK(r.body == "3\n" + version + "\n");
        } else {
            static const std::regex recorded("0\n[0-9]+\n([0-9a-f]{32})\n");
            std::smatch match;
            KES_FUZZ_CHECK(std::regex_match(r.body, match, recorded));
            m.loginCode = match[1].str();
        }
        return;
    }
    const server::Params form = server::parseUrlEncoded(q.body);
    const std::string email = server::param(form, "email"), password = server::param(form, "password");
    if (q.path == "/signup" && q.method == "POST") {
        const bool taken = m.passwords.contains(server::emailKey(email));
        if (r.status == 200) {
            // One account per address, in any case.
            KES_FUZZ_CHECK(!taken);
            m.passwords[server::emailKey(email)] = password;
            const std::optional<server::User> user = store.findUser(email);
            KES_FUZZ_CHECK(user && user->email == email);
        } else if (r.status == 409) {
            KES_FUZZ_CHECK(taken);
        } else {
            KES_FUZZ_CHECK(r.status == 400);
        }
    } else if (q.path == "/user/login" && q.method == "POST") {
        auto account = m.passwords.find(server::emailKey(email));
        const bool right = account != m.passwords.end() && account->second == password;
        KES_FUZZ_CHECK(r.status == (right ? 303 : 400));
        if (right) m.cookieOwner = server::emailKey(email);
    } else if (q.path == "/password" && q.method == "POST" && server::param(form, "action") == "set" &&
               r.status == 200) {
        auto account = m.passwords.find(server::emailKey(email));
        KES_FUZZ_CHECK(account != m.passwords.end());
        account->second = password;
    } else if (q.path == "/user/default.asp" && !server::param(q.query, "logincode").empty() &&
               r.status == 303) {
        m.cookieOwner = server::emailKey(server::param(q.query, "loginname"));
    } else if ((q.path == "/user/default.asp" || q.path == "/user/") && r.status == 200 &&
               r.body.find("Logged in as <b>") != std::string::npos && !m.cookieOwner.empty() &&
               server::cookieValue(q.cookieHeader, server::sessionCookie) == m.cookie) {
        // A session shows its own account, never another one.
        const std::optional<server::User> owner = store.findUser(m.cookieOwner);
        KES_FUZZ_CHECK(owner);
        KES_FUZZ_CHECK(r.body.find("Logged in as <b>" + server::escapeHtml(owner->email) + "</b>") !=
                       std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const server::ServerConfig config = kesfuzz::fuzzConfig();
    static kesfuzz::ServiceFixture fixture(config);
    vocabulary();
    // KES_FUZZ_TRACE=1: each request and its answer's status, for reading a finding.
    static const bool trace = std::getenv("KES_FUZZ_TRACE") != nullptr;
    server::Millis now = 1'800'000'000'000;
    server::ScoreService& service = fixture.restart(&now);
    Model m;

    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::size_t count = 0;
    for (std::string_view text : split(script, "\n%%\n")) {
        if (++count > maxRequests) break;
        now += 1000;
        const std::size_t firstEnd = std::min(text.find('\n'), text.size());
        std::vector<std::string> first = words(text.substr(0, firstEnd));
        if (first.empty()) continue;
        WebRequest q;
        q.clientAddress = "192.0.2.1";
        if (first[0] == "WAIT") {
            if (first.size() > 1) now += std::strtoll(first[1].c_str(), nullptr, 10) % (24 * 3600) * 1000;
            continue;
        }
        // A post from another site's page: sent as written, with that page's Origin.
        const bool forged = first[0] == "RAW";
        if (forged) {
            first.erase(first.begin());
            if (first.empty()) continue;
            q.origin = "https://elsewhere.example";
        }
        std::string target, cookie, body;
        if (first[0] == "FORM") {
            if (first.size() < 4) continue;
            q.method = "POST";
            target = "/r0005.asp";
            body = gameForm(first[1], first[2],
                            static_cast<std::int32_t>(std::strtol(first[3].c_str(), nullptr, 10)), config);
            if (first.size() > 4) q.clientAddress = first[4];
        } else {
            if (first.size() < 2) continue;
            q.method = first[0];
            target = first[1];
            if (first.size() > 2) q.clientAddress = first[2];
            const std::string_view rest =
                firstEnd < text.size() ? text.substr(firstEnd + 1) : std::string_view();
            const std::size_t cookieEnd = std::min(rest.find('\n'), rest.size());
            cookie = rest.substr(0, cookieEnd);
            if (cookieEnd < rest.size()) body = rest.substr(cookieEnd + 1);
        }
        for (std::string* part : {&target, &cookie, &body}) {
            replaceAll(*part, "$CODE", m.loginCode);
            replaceAll(*part, "$COOKIE", m.cookie);
            replaceAll(*part, "$MAIL", m.mailCode);
        }
        const std::size_t mark = target.find('?');
        q.path = target.substr(0, mark);
        if (mark != std::string::npos)
            q.query = server::parseUrlEncoded(std::string_view(target).substr(mark + 1));
        q.cookieHeader = cookie;
        q.body = body;
        q.host = "127.0.0.1:8080";
        if (!forged) fixture.asBrowser(q);
        noteRequest(q, m);

        const std::size_t mailsBefore = fixture.mail().sent.size();
        const std::string codeBefore = m.loginCode;
        const WebResponse r = service.handle(q);
        if (trace)
            std::fprintf(stderr, "%s %s -> %d %s\n", q.method.c_str(), target.c_str(), r.status,
                         r.body.substr(0, r.body.find('\n')).c_str());
        checkShape(q, r, config);
        if (forged && q.method == "POST") {
            // Refused before anything is done, where there is something to do.
            static const std::set<std::string> posted = {"/r0005.asp", "/replay.asp", "/signup",
                                                         "/password",  "/user/login", "/user/logout"};
            KES_FUZZ_CHECK(posted.contains(q.path) ? r.status == 403 : r.status == 404 || r.status == 405);
            continue;
        }
        checkAgainstModel(q, r, m, config, fixture.store());

        std::string issuedCookie;
        for (const auto& [k, v] : r.headers)
            if (k == "Set-Cookie" && v.starts_with("kes_session=") && v.size() > 12 + 32 && v[12] != ';') {
                issuedCookie = v.substr(12, 32);
                m.cookie = issuedCookie;
                m.secrets.insert(issuedCookie);
            }
        checkSecrets(q, r, m, m.loginCode != codeBefore ? m.loginCode : std::string(), issuedCookie);
        if (m.loginCode != codeBefore) m.secrets.insert(m.loginCode);
        for (std::size_t i = mailsBefore; i < fixture.mail().sent.size(); ++i) {
            const server::Mail& mail = fixture.mail().sent[i];
            KES_FUZZ_CHECK(server::plausibleEmail(mail.to) && mail.subject.find('\n') == std::string::npos);
            const std::size_t at = mail.body.find("Your code: ");
            if (at != std::string::npos) {
                m.mailCode = mail.body.substr(at + 11, 32);
                m.secrets.insert(m.mailCode);
            }
        }
    }
    // One account per address, whatever the script did.
    std::set<std::string> keys;
    for (const auto& [user, created] : fixture.store().allUsers())
        KES_FUZZ_CHECK(keys.insert(server::emailKey(user.email)).second);
    return 0;
}
