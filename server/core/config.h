// The server's settings: defaults, a small configuration file, and flags over both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct RateLimit {
    std::int64_t count = 0;  // attempts allowed per window; 0 switches the limit off
    std::int64_t windowSeconds = 60;
};

struct ServerConfig {
    std::string listen = "127.0.0.1";
    int port = 8080;
    std::string database = "kes-server.db";  // a SQLite file, or a postgresql:// address
    // A file holding the PostgreSQL password, which only the server's user may read; its first
    // line, read when the settings are, is kept here and never printed.
    std::string databasePasswordFile;
    std::string databasePassword;
    bool syncFull = true;  // wait for the disk at every commit
    std::array<std::uint8_t, 8> scrambleKey{};
    std::int32_t gameVersion = 1;
    // Program checksum and length of each released build; empty accepts every build.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> releasedBuilds;
    std::string tlsCert, tlsKey;  // both or neither
    bool secureCookies = false;   // also true whenever TLS is served
    std::string ovistaUrl = "https://www.o-vista.example/";
    std::string kelvaraUrl = "https://www.kelvara.example/";
    std::string publicUrl = "http://127.0.0.1:8080";  // how players reach the web pages, for mails
    std::string sendmail;                             // a sendmail-compatible program; empty: store only
    std::string mailFrom = "scores@o-vista.example";
    // The web edition's files (engine.js, engine.wasm, watch.js ...) for the watch pages; the
    // program sets the default for where it runs from.
    std::string webEngine;
    int threads = 16;                // handler threads left for pages while password checks wait
    int ioThreads = 2;               // threads that read and write the connections
    int readTimeoutSeconds = 5;      // idle keep-alive: no request under way
    int requestTimeoutSeconds = 10;  // a whole request from its first byte, a TLS handshake included
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 64;
    int maxHeaderBytes = 16384;  // request line and header fields together
    int maxHeaderFields = 100;
    // Peers whose X-Forwarded-For and X-Forwarded-Proto are believed, as written ("ADDRESS[/BITS],...").
    std::string trustedProxies;
    int replayWorkers = 4;  // recordings replayed at once
    int replayQueue = 16;   // recordings that wait for a worker; past that, busy
    std::uint64_t hashOps = 2;
    std::uint64_t hashMemoryKiB = 65536;
    int hashThreads = 0;  // 0: one per core
    int hashQueue = 64;   // password checks waiting for a hash thread; past it, 503
    RateLimit registerPerAccount{10, 60};
    RateLimit registerPerAddress{60, 60};
    RateLimit signupPerAddress{10, 3600};
    RateLimit loginPerAddress{30, 600};
    RateLimit loginPerAccount{20, 600};
    RateLimit sendPerComputer{10, 3600};
    RateLimit sendPerAddress{20, 3600};
    RateLimit resetPerAccount{3, 3600};

    bool tls() const { return !tlsCert.empty(); }
    bool postgres() const {
        return database.starts_with("postgresql://") || database.starts_with("postgres://");
    }
};

struct ConfigResult {
    std::optional<ServerConfig> config;
    std::string error;  // why there is none, in one line
    bool help = false;  // --help was asked for
};

// Reads `--config FILE` first when given, then every other flag over it. Starts from
// `defaults` (which hold the build's scramble key). Refuses unknown names, bad numbers, a key
// that is not exactly 8 bytes, a certificate without a key, a password file that cannot be read,
// is empty, may be read by others, or stands beside a SQLite database or a password in the address.
ConfigResult loadConfig(const std::vector<std::string>& args, const ServerConfig& defaults);

// The address the store opens: `database`, with the password of `database-password-file` as
// libpq's password parameter when there is one.
std::string databaseAddress(const ServerConfig& config);

// The text of --help.
std::string configUsage();

}  // namespace server
