// Reading the settings from the configuration file and the command line.
#include "server/core/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <type_traits>

#include "protocol/hex_text.h"

namespace server {

namespace {

// Works on its own copy and strips both ends; a text of nothing but blanks comes back empty.
// Blanks inside the text stay.
std::string trim(std::string s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// Accepts a text only if all of it is a decimal number from `min` to `max`. `out` is written on
// success alone, so a refused value leaves the default standing.
template <typename Int>
bool number(const std::string& text, Int& out, Int min, Int max) {
    Int v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Comparing the end catches trailing text such as "80x", and the error code catches an empty
    // text and a number too large for the type.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// "0x4B,0x65,..." (as the build takes it) or 16 hexadecimal digits.
bool scrambleKey(const std::string& text, std::array<std::uint8_t, 8>& key) {
    std::vector<std::uint8_t> bytes;
    if (text.find(',') != std::string::npos || text.starts_with("0x") || text.starts_with("0X")) {
        std::stringstream in(text);
        std::string item;
        // A doubled comma yields an empty item, which is refused below; a single comma at the very
        // end yields none and is let through.
        while (std::getline(in, item, ',')) {
            item = trim(item);
            // An item without a 0x prefix is read as decimal, so "31" and "0x1F" in a list give
            // the same byte.
            int base = 10;
            if (item.starts_with("0x") || item.starts_with("0X")) {
                item = item.substr(2);
                base = 16;
            }
            unsigned v = 0;
            auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), v, base);
            // An item of just "0x" is empty once its prefix is cut. Reading into a wider type
            // first lets 256 be refused here, where a byte would have wrapped to 0.
            if (item.empty() || ec != std::errc() || end != item.data() + item.size() || v > 255)
                return false;
            bytes.push_back(static_cast<std::uint8_t>(v));
        }
    } else {
        // Digits are taken in pairs, and an odd length would make the last pair read past the
        // digits.
        if (text.size() % 2 != 0) return false;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            int hi = protocol::hexDigitValue(text[i]), lo = protocol::hexDigitValue(text[i + 1]);
            if (hi < 0 || lo < 0) return false;
            // Two digits make a byte: "1F" is 1 * 16 + 15 = 31.
            bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        }
    }
    // Both notations end here, and the key is copied only when exactly its number of bytes was
    // read, so it is never half filled.
    if (bytes.size() != key.size()) return false;
    std::copy(bytes.begin(), bytes.end(), key.begin());
    return true;
}

// Reads pairs of decimal numbers, each split at its first colon. An empty text succeeds with an
// empty list.
bool builds(const std::string& text, std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
    out.clear();
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        item = trim(item);
        // Empty items are skipped, so doubled commas do no harm: "1:2,,3:4" gives two pairs.
        if (item.empty()) continue;
        std::size_t colon = item.find(':');
        std::uint32_t crc = 0, length = 0;
        // Only the outer blanks were trimmed, so "1 : 2" is refused, as is "1:2:3", whose second
        // part is not a whole number.
        if (colon == std::string::npos || !number<std::uint32_t>(item.substr(0, colon), crc, 0, UINT32_MAX) ||
            !number<std::uint32_t>(item.substr(colon + 1), length, 0, UINT32_MAX))
            return false;
        out.emplace_back(crc, length);
    }
    return true;
}

// The words count only in small letters: "True" is refused. `out` is set only when a word is
// known.
bool boolean(const std::string& text, bool& out) {
    if (text == "1" || text == "true" || text == "yes" || text == "on") return out = true, true;
    if (text == "0" || text == "false" || text == "no" || text == "off") return out = false, true;
    return false;
}

// COUNT/SECONDS, e.g. "10/60".
bool rate(const std::string& text, RateLimit& out) {
    std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    // The count may be 0, but the window must last at least a second and at most 365 days. The
    // count is written before the window is checked, so a false answer can leave `out` half
    // changed; readConfig then drops the whole configuration.
    return number<std::int64_t>(text.substr(0, slash), out.count, 0, 1'000'000'000) &&
           number<std::int64_t>(text.substr(slash + 1), out.windowSeconds, 1, 86400 * 365);
}

using Setter = std::function<bool(ServerConfig&, const std::string&)>;

// Setters for the common kinds of setting, by the field they fill.
Setter text(std::string ServerConfig::*field, bool mayBeEmpty = false) {
    // Captures by value, because the setter lives on in the table long after this function's
    // parameters are gone.
    return [=](ServerConfig& c, const std::string& v) {
        c.*field = v;
        // The field is written before an empty value is refused. That does no harm, as a refusal
        // ends the reading and the changed copy is thrown away.
        return mayBeEmpty || !v.empty();
    };
}

// The bounds are kept out of type deduction, so the field alone decides the type. Plain literals
// such as 0 and 65535 then work for a field of any integer type.
template <typename Int>
Setter whole(Int ServerConfig::*field, std::type_identity_t<Int> min, std::type_identity_t<Int> max) {
    return [=](ServerConfig& c, const std::string& v) { return number<Int>(v, c.*field, min, max); };
}

Setter limit(RateLimit ServerConfig::*field) {
    return [=](ServerConfig& c, const std::string& v) { return rate(v, c.*field); };
}

// The single table behind the configuration file, the flags and the help: a setting added here
// works in all three. Each name leads to its setter and its help text, and the map's order makes
// the help alphabetical.
const std::map<std::string, std::pair<Setter, const char*>>& settings() {
    using C = ServerConfig;
    // Built once, at the first call, and shared from then on.
    static const std::map<std::string, std::pair<Setter, const char*>> table = {
        {"listen",
         {text(&C::listen), "ADDRESS  address to listen on (127.0.0.1; 0.0.0.0 for every interface)"}},
        {"port", {whole(&C::port, 0, 65535), "N        TCP port (8080; 0 picks a free one and prints it)"}},
        {"database",
         {[](ServerConfig& c, const std::string& v) {
              // The prefix is optional: "sqlite:scores.db" and "scores.db" name the same file. The
              // prefix alone leaves nothing and is refused.
              c.database = v.starts_with("sqlite:") ? v.substr(7) : v;
              return !c.database.empty();
          },
          "DB       a SQLite file, created when missing (kes-server.db), or\n"
          "                            postgresql://USER@HOST:PORT/NAME for PostgreSQL"}},
        {"database-password-file",
         {text(&C::databasePasswordFile, true),
          "FILE     the PostgreSQL password, alone on the first line of a file that only\n"
          "                            the server's user may read (none: libpq's own ways)"}},
        {"sync",
         {[](ServerConfig& c, const std::string& v) {
              if (v != "full" && v != "normal") return false;
              c.syncFull = v == "full";
              return true;
          },
          "full|normal  full: every answered registration is on disk (survives a power cut);\n"
          "                            normal: faster, survives a crash of the program only (full)"}},
        {"scramble-key",
         {[](ServerConfig& c, const std::string& v) { return scrambleKey(v, c.scrambleKey); },
          "KEY      the score form's 8-byte key, as 0x4B,0x65,... or 16 hex digits\n"
          "                            (the build's KES_SCRAMBLE_KEY)"}},
        {"game-version",
         {whole(&C::gameVersion, 0, INT32_MAX), "N        the current game version told to players (1)"}},
        {"released-builds",
         {[](ServerConfig& c, const std::string& v) { return builds(v, c.releasedBuilds); },
          "LIST     CRC:LENGTH,... of the released programs; empty accepts every build"}},
        {"tls-cert",
         {text(&C::tlsCert, true), "FILE     PEM certificate chain: serve HTTPS (with --tls-key)"}},
        {"tls-key", {text(&C::tlsKey, true), "FILE     PEM private key of that certificate"}},
        {"secure-cookies",
         {[](ServerConfig& c, const std::string& v) { return boolean(v, c.secureCookies); },
          "BOOL     mark session cookies Secure (behind a TLS proxy); on with TLS"}},
        {"ovista-url", {text(&C::ovistaUrl), "URL      where the publisher's button leads"}},
        {"kelvara-url", {text(&C::kelvaraUrl), "URL      where the client's button leads"}},
        {"public-url", {text(&C::publicUrl), "URL      how players reach these pages, for links in mails"}},
        {"sendmail",
         {text(&C::sendmail, true), "PROGRAM  sendmail-compatible program; empty stores mail requests only"}},
        {"mail-from", {text(&C::mailFrom), "ADDRESS  sender of the server's mails"}},
        {"web-engine",
         {text(&C::webEngine, true),
          "DIR      the web edition's files, for the watch pages of kept recordings"}},
        {"threads",
         {whole(&C::threads, 1, 1024),
          "N        handler threads for pages and lists, beside those waiting on a password check (16)"}},
        {"io-threads", {whole(&C::ioThreads, 1, 64), "N        threads reading and writing connections (2)"}},
        {"read-timeout",
         {whole(&C::readTimeoutSeconds, 1, 3600),
          "SECONDS  a kept-alive connection with no request under way is closed (5)"}},
        {"request-timeout",
         {whole(&C::requestTimeoutSeconds, 1, 3600),
          "SECONDS  a request (or TLS handshake) not read in full by then gets 408 (10)"}},
        {"max-connections",
         {whole(&C::maxConnections, 1, 1'000'000),
          "N        open connections in all; more are closed at once (10000)"}},
        {"max-connections-per-address",
         {whole(&C::maxConnectionsPerAddress, 1, 1'000'000),
          "N        open connections from one client address (64)"}},
        {"max-header-bytes",
         {whole(&C::maxHeaderBytes, 1024, 1 << 20),
          "BYTES    request line and headers together; more: 431 (16384)"}},
        {"max-header-fields",
         {whole(&C::maxHeaderFields, 8, 10000), "N        header fields of a request; more: 431 (100)"}},
        {"trusted-proxies",
         {text(&C::trustedProxies, true),
          "LIST     ADDRESS[/BITS],... of reverse proxies whose X-Forwarded-For and\n"
          "                            X-Forwarded-Proto are believed; empty believes none"}},
        {"hash-threads",
         {whole(&C::hashThreads, 0, 1024),
          "N        threads computing password hashes; 0: one per core (0)"}},
        {"hash-queue",
         {whole(&C::hashQueue, 0, 100000),
          "N        password checks waiting for a hash thread; past it 503 (64)"}},
        {"replay-workers",
         {whole(&C::replayWorkers, 1, 256),
          "N        recordings replayed at once, each in a process of its own (4)"}},
        {"replay-queue",
         {whole(&C::replayQueue, 0, 4096),
          "N        recordings that wait for a free worker; one more is answered 503 (16)"}},
        {"hash-ops", {whole(&C::hashOps, 1, 1000), "N        Argon2id passes for new password hashes (2)"}},
        {"hash-memory",
         {whole(&C::hashMemoryKiB, 8, 4 * 1024 * 1024),
          "KIB      Argon2id memory for new password hashes (65536)"}},
        {"limit-register-account",
         {limit(&C::registerPerAccount), "N/SECS   recorded registrations per account (10/60)"}},
        {"limit-register-address",
         {limit(&C::registerPerAddress), "N/SECS   failed registrations per client network (60/60)"}},
        {"limit-signup-address",
         {limit(&C::signupPerAddress), "N/SECS   sign-ups per client address (10/3600)"}},
        {"limit-login-address",
         {limit(&C::loginPerAddress),
          "N/SECS   failed web log-ins and password settings per client network (30/600)"}},
        {"limit-login-account",
         {limit(&C::loginPerAccount),
          "N/SECS   failed password checks per account, past which only networks without failures try (20/600)"}},
        {"limit-send-computer",
         {limit(&C::sendPerComputer), "N/SECS   send-game requests per computer id (10/3600)"}},
        {"limit-send-address",
         {limit(&C::sendPerAddress),
          "N/SECS   send-game requests per client and per recipient address (20/3600)"}},
        {"limit-reset-account",
         {limit(&C::resetPerAccount),
          "N/SECS   password-reset mails per account to each client network (3/3600)"}},
    };
    return table;
}

// Sets one setting by its exact name, the same way for a line of the file and for a flag. `error`
// is written only on failure.
bool apply(ServerConfig& c, const std::string& name, const std::string& value, std::string& error) {
    auto it = settings().find(name);
    if (it == settings().end()) {
        error = "unknown setting '" + name + "' (see --help)";
        return false;
    }
    if (!it->second.first(c, value)) {
        error = "bad value for " + name + ": '" + value + "'";
        return false;
    }
    return true;
}

// Applies the file line by line and stops at the first bad one. A name given twice keeps its later
// value.
bool readFile(const std::string& path, ServerConfig& c, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read configuration file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Trimming also removes the carriage return that getline leaves on lines ending in CR LF.
        line = trim(line);
        // A # starts a note only at the head of a line; after a value it belongs to the value, so
        // "port = 80 # web" is refused as a number.
        if (line.empty() || line[0] == '#') continue;
        // The first = splits the line, so a value may hold further ones: "name = a=b" gives the
        // value "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = path + ":" + std::to_string(number) + ": expected NAME = VALUE";
            return false;
        }
        if (!apply(c, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), error)) {
            // Puts the place in front of the message from apply, giving for example "kes.conf:3:
            // bad value for port: 'x'".
            error = path + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

// The user information of a postgresql:// address ("USER:PASSWORD@") holds a password.
bool addressHasPassword(const std::string& address) {
    std::size_t start = address.find("://") + 3;
    // The host part ends at the path or the parameters, so an @ or a colon further on is not
    // mistaken for user information.
    std::size_t end = address.find_first_of("/?", start);
    std::string authority = address.substr(start, end == std::string::npos ? end : end - start);
    std::size_t at = authority.rfind('@');
    // In "USER:X@HOST:5432" the part before the last @ is "USER:X", whose colon marks a password.
    // In "USER@HOST:5432" the only colon belongs to the port, and the answer is false.
    return at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos;
}

// Checks what the settings say before touching the file, so a wrong combination is reported as
// such even when the file is missing too.
bool readPassword(ServerConfig& c, std::string& error) {
    const std::string& path = c.databasePasswordFile;
    if (!c.postgres()) {
        error = "database-password-file is for a PostgreSQL database";
        return false;
    }
    if (addressHasPassword(c.database)) {
        error =
            "the database address holds a password as well as database-password-file; keep it in the file";
        return false;
    }
    namespace fs = std::filesystem;
    // With an error code the call reports a missing file instead of throwing. It follows symbolic
    // links, so the type and rights tested are those of the file linked to.
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) {
        error = "cannot read database-password-file " + path;
        return false;
    }
    // As libpq has it for its password file: no rights at all for the group or others.
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // Any single right for group or others is enough to refuse: mode 640 fails, while 600 and 400
    // pass.
    if ((status.permissions() & others) != fs::perms::none) {
        error = "database-password-file " + path + " may be read by others; chmod 600 it";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // A file that cannot be opened or has no line ends up as an empty line, and so in the same
    // message as an empty first line.
    if (!in || !std::getline(in, line)) line.clear();
    // Only a carriage return is removed. Blanks are kept, as they may be part of the password,
    // which is why trim is not used here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
        error = "database-password-file " + path + " holds no password on its first line";
        return false;
    }
    c.databasePassword = line;
    return true;
}

// Works on a copy of the defaults and hands it over only at the very end, so a result with an
// error never carries a partly read configuration. Values rank as default, then file, then flags.
ConfigResult readConfig(const std::vector<std::string>& args, const ServerConfig& defaults) {
    ConfigResult result;
    ServerConfig c = defaults;
    // Flags as (name, value), in order; --config is read first so that flags win over the file.
    std::vector<std::pair<std::string, std::string>> flags;
    std::string configFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help ends the reading at once, before the file is opened or any name is checked. A bad
        // argument standing earlier is still reported first.
        if (a == "--help" || a == "-h") {
            result.help = true;
            return result;
        }
        if (!a.starts_with("--")) {
            result.error = "unexpected argument '" + a + "'";
            return result;
        }
        std::string name = a.substr(2), value;
        // "--port=80" splits at its first =, and "--port=" gives an empty value, which the setter
        // then judges.
        if (std::size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, so "--port --help" gives port
            // the value "--help" and does not show the help.
            value = args[++i];
        } else {
            result.error = "--" + name + " needs a value";
            return result;
        }
        // The file's name is only noted and the other flags are kept back, so that the place of
        // --config among them does not matter. Of several, the last one counts.
        if (name == "config")
            configFile = value;
        else
            flags.emplace_back(name, value);
    }
    if (!configFile.empty() && !readFile(configFile, c, result.error)) return result;
    // Applied in the order given, so a repeated flag keeps its last value.
    for (const auto& [name, value] : flags)
        if (!apply(c, name, value, result.error)) return result;
    // True when exactly one of the two is set. It has to wait until file and flags are merged, as
    // the certificate may be named in one and the key in the other.
    if (c.tlsCert.empty() != c.tlsKey.empty()) {
        result.error = "--tls-cert and --tls-key go together";
        return result;
    }
    // Comes after all settings, so "secure-cookies = no" does not hold once the server itself
    // speaks TLS.
    if (c.tls()) c.secureCookies = true;
    // Comes last because it depends on the final database address, which a flag may have changed
    // from the one in the file.
    if (!c.databasePasswordFile.empty() && !readPassword(c, result.error)) return result;
    result.config = c;
    return result;
}

}  // namespace

// Wraps readConfig so that its many early returns all pass through one place where the error text
// is cleaned.
ConfigResult loadConfig(const std::vector<std::string>& args, const ServerConfig& defaults) {
    ConfigResult result = readConfig(args, defaults);
    // An argument quoted in the error may hold a line end; the error stays one line.
    for (char& ch : result.error)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return result;
}

// Joins the address and the separately kept password for the connection. The result contains the
// password, while `config.database` stays without it.
std::string databaseAddress(const ServerConfig& config) {
    if (config.databasePassword.empty()) return config.database;
    // A URI's parameter, percent-encoded: libpq decodes it, and no character of the password can
    // end it early.
    std::string address = config.database;
    // An address that already has parameters gets one more after &; otherwise ? starts them.
    address += address.find('?') == std::string::npos ? "?password=" : "&password=";
    const char* hex = "0123456789ABCDEF";
    for (const char c : config.databasePassword) {
        const auto ch = static_cast<unsigned char>(c);  // the byte, as the <cctype> tests take it
        // Letters, digits and these four marks stand for themselves in a URI; every other byte is
        // escaped, including each byte of a non-ASCII letter.
        if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            address += static_cast<char>(ch);
        } else {
            address += '%';
            // The high half of the byte comes first, then the low: '/' is 0x2F, so the digits are
            // hex[2] and hex[15], giving "%2F". An unsigned byte keeps both indexes between 0 and
            // 15.
            address += hex[ch >> 4];
            address += hex[ch & 15];
        }
    }
    return address;
}

std::string configUsage() {
    std::string text =
        "usage: kes-server [--config FILE] [--NAME VALUE ...]\n"
        "       kes-server backup FILE [--config FILE] [--database DB]\n"
        "       kes-server migrate --from sqlite:FILE --to postgresql://USER@HOST/NAME\n"
        "       kes-server --help | --version\n\n"
        "Serves the score server, the web site and the redirect service of the game on one port.\n"
        "Every setting may stand in the configuration file as 'NAME = VALUE' (# starts a note)\n"
        "and on the command line as --NAME VALUE or --NAME=VALUE; the command line wins.\n\n"
        "  --config FILE              read the settings in FILE before those of the command line\n"
        "  --help                     show this help and exit\n"
        "  --version                  show the version and exit\n";
    // The list is made from the same table that reads the settings, so help and behaviour name the
    // same ones.
    for (const auto& [name, entry] : settings()) {
        std::string left = "  --" + name + " ";
        // Short names are padded to 27 columns so that the texts line up: "  --port " grows from
        // 9. Taking the larger size keeps a long name whole, such as "
        // --max-connections-per-address " with its 32.
        left.resize(std::max<std::size_t>(left.size(), 27), ' ');
        text += left;
        text += entry.second;
        text += "\n";
    }
    return text;
}

}  // namespace server
