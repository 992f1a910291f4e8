// Host settings and the addresses built from them, read back by libcurl's own URL parser: a host
// that is accepted is exactly the host and port curl connects to, and typed values (user name,
// login code, e-mail addresses) stay inside their query values.
#include <curl/curl.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "online/endpoints.h"
#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/web_links.h"
#include "platform/fake/fixed_system_info.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_http_client.h"
#include "text/text_table.h"

namespace {

// Each input is cut into lines for a host setting, a user name, a password and a recipient. When
// parseHost accepts the first, the same text feeds the endpoints and the transport, and links
// builds six addresses from them. curlParts splits each address into Parts, which must match the
// parsed host, and queryValues takes three of the queries apart, undoing escapes through decoded,
// so that typed text must come back byte for byte. The fakes and the identity are static and live
// on from one input to the next, while the transport, endpoints and links are rebuilt for each
// host text.
struct Parts {
    std::string scheme, host, port, query;
    bool hasUser = false, hasFragment = false;
};

// Empty when curl refuses the address. A part the address lacks leaves its string empty, since get
// writes only on success.
std::optional<Parts> curlParts(const std::string& address) {
    CURLU* url = curl_url();
    KES_FUZZ_CHECK(url);
    std::optional<Parts> parts;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK) {
        parts.emplace();
        auto get = [&](CURLUPart what, std::string& into) {
            char* value = nullptr;
            if (curl_url_get(url, what, &value, 0) != CURLUE_OK) return false;
            // curl allocates the value, so it is copied before being handed back to curl_free.
            into = value;
            curl_free(value);
            return true;
        };
        std::string ignored;
        get(CURLUPART_SCHEME, parts->scheme);
        get(CURLUPART_HOST, parts->host);
        get(CURLUPART_PORT, parts->port);
        get(CURLUPART_QUERY, parts->query);
        // Only the presence of a user or fragment counts; its text is dropped.
        parts->hasUser = get(CURLUPART_USER, ignored);
        parts->hasFragment = get(CURLUPART_FRAGMENT, ignored);
    }
    curl_url_cleanup(url);
    return parts;
}

std::string lower(std::string s) {
    // ASCII letters only, so the result does not depend on the locale.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The -1 lets decoded tell a non-digit from the digit 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A query value with its %XX escapes undone; anything else stays as it is.
std::string decoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both digits must lie inside the value, so a trailing "%4" is copied as it stands. "%2B"
        // gives 2 * 16 + 11 = 43, a plus sign, and output is not decoded again: "%2541" becomes
        // "%41".
        if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2])));
            i += 2;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

// The query's values by name, in order; the names must be exactly `names`.
std::vector<std::string> queryValues(const std::string& query, const std::vector<std::string>& names) {
    std::vector<std::string> values;
    std::size_t start = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string_view pair(query.data() + start, end - start);
        // A pair shorter than the name fails here, which keeps the substr below within range.
        KES_FUZZ_CHECK(pair.substr(0, names[i].size() + 1) == names[i] + "=");
        values.push_back(decoded(pair.substr(names[i].size() + 1)));
        start = end + 1;
        // Only the last name may end the query. In "gameid=7&button=x" the pairs end at 8 and 17,
        // and 17 is the size. A missing pair, an extra one or a raw ampersand inside a typed value
        // breaks this.
        KES_FUZZ_CHECK((i + 1 == names.size()) == (end == query.size()));
    }
    return values;
}

// The next line of the input, without its line end.
std::string takeLine(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string line(rest.substr(0, end));
    // Without a line end the whole rest is the line and nothing remains, so later calls return
    // empty strings. The case is needed because npos + 1 wraps to 0 and would yield the same line
    // again.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // Declarators are initialised left to right, which fixes which line is which.
    const std::string hostText = takeLine(rest), user = takeLine(rest), password = takeLine(rest),
                      recipient = takeLine(rest);
    auto host = online::parseHost(hostText);
    if (!host) return 0;
    KES_FUZZ_CHECK(!host->name.empty() && host->port != 0);

    static platform::fake::MemoryStore store;
    static platform::fake::FixedSystemInfo system;
    static platform::fake::RecordingBrowser browser;
    static platform::fake::ScriptedDialogs dialogs;
    static platform::fake::ScriptedHttpClient http;
    static text::TextTable text;
    static online::MachineIdentity identity(store, system);
    // The transport and endpoints get the raw text, not the parsed host, so the checks below also
    // cover how that text ends up in an address.
    online::HttpTransport transport(http, hostText);
    const online::Endpoints endpoints{hostText, hostText, hostText};
    online::WebLinks links(endpoints, transport, identity, browser, dialogs, text);

    // The order matters: the query checks pick addresses by index 1, 4 and 5.
    const std::string addresses[] = {links.redirectAddress("ovista"),
                                     links.passwordAddress(user),
                                     links.versionAddress(3),
                                     links.libraryAddress(),
                                     links.sendGameAddress(23, user, recipient),
                                     links.userPageAddress(23, user, password)};
    std::vector<Parts> parsed;
    for (const auto& address : addresses) {
        auto parts = curlParts(address);
        KES_FUZZ_CHECK(parts);
        KES_FUZZ_CHECK(lower(parts->host) == lower(host->name));
        KES_FUZZ_CHECK(parts->scheme == (host->tls ? "https" : "http"));
        const std::uint16_t schemePort = host->tls ? 443 : 80;
        // With flags 0 curl reports a port only if the address spells it out. So https on 443 must
        // give an empty string, and port 8080 must give "8080".
        KES_FUZZ_CHECK(parts->port ==
                       (host->port == schemePort ? std::string() : std::to_string(host->port)));
        KES_FUZZ_CHECK(!parts->hasUser && !parts->hasFragment);
        parsed.push_back(*parts);
    }
    KES_FUZZ_CHECK(queryValues(parsed[1].query, {"gameid", "button"})[1] == "getpass" + user);
    // The first two values are checked by name only; the typed ones must match exactly.
    auto sent = queryValues(parsed[4].query, {"computerid", "gameid", "from", "to"});
    KES_FUZZ_CHECK(sent[2] == user && sent[3] == recipient);
    // The third line stands for the login code of the user's page, which it carries only when set.
    if (password.empty()) {
        KES_FUZZ_CHECK(queryValues(parsed[5].query, {"computerid", "gameid", "showable"})[2] == "1");
    } else {
        auto page =
            queryValues(parsed[5].query, {"computerid", "gameid", "loginname", "logincode", "showable"});
        KES_FUZZ_CHECK(page[2] == user && page[3] == password && page[4] == "1");
    }
    return 0;
}
