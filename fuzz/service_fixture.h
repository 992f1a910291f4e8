// The score service as the server runs it, for the targets that post requests to it: over a real
// SQLite file, libsodium at its lowest cost, the cache of checked passwords and the replay worker's
// own code. Every input starts from an empty store (a copy of
// one migrated at start-up, in memory-backed /dev/shm where there is one), so a finding replays
// by itself and no input slows down the next.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "build_config.h"
#include "server/core/service.h"
#include "server/credential_cache.h"
#include "server/replay_child.h"
#include "server/replay_line.h"
#include "server/sodium_crypto.h"
#include "server/sql/open_store.h"

namespace kesfuzz {

// The replay worker's own code, run in this process over two memory files where the server
// would start it as a program: the same reading, replay and result line, without a fork.
class InProcessWorker : public server::ReplayWorker {
public:
    server::ReplayOutcome replay(std::string_view recording) override {
        static const int input = memfd_create("recording", MFD_CLOEXEC),
                         output = memfd_create("result", MFD_CLOEXEC);
        server::ReplayOutcome failed;
        failed.error = "no memory file";
        if (input < 0 || output < 0 || ftruncate(input, 0) != 0 || ftruncate(output, 0) != 0 ||
            pwrite(input, recording.data(), recording.size(), 0) != static_cast<ssize_t>(recording.size()) ||
            lseek(input, 0, SEEK_SET) != 0 || lseek(output, 0, SEEK_SET) != 0)
            return failed;
        if (server::runReplayWorker(input, output) != 0) return failed;
        std::string line(4096, '\0');
        const ssize_t n = pread(output, line.data(), line.size(), 0);
        line.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return server::parseOutcome(line.substr(0, line.find('\n')));
    }
};

// A mail transport that keeps what it is given.
class MailBox : public server::Mailer {
public:
    bool configured() const override { return true; }
    bool send(const server::Mail& mail) override {
        sent.push_back(mail);
        return true;
    }
    std::vector<server::Mail> sent;
};

class ServiceFixture {
public:
    explicit ServiceFixture(const server::ServerConfig& config)
        : config_(config), crypto_(1, 8), guard_(crypto_, config_.publicUrl, config_.secureCookies) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kes-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder_ = pattern;
        server::sql::openStore(file("template.db"), server::sql::Sync::normal);
    }
    ~ServiceFixture() {
        service_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // A fresh, empty store and a service over it; `now` is the service's clock.
    server::ScoreService& restart(const server::Millis* now) {
        service_.reset();
        store_.reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file("scores.db") + suffix, ec);
        std::filesystem::copy_file(file("template.db"), file("scores.db"), ec);
        store_ = server::sql::openStore(file("scores.db"), server::sql::Sync::normal);
        mail_.sent.clear();
        credentials_ = std::make_unique<server::KeyedCredentialCache>();
        service_ = std::make_unique<server::ScoreService>(
            config_, *store_, crypto_, mail_, [now] { return *now; }, &worker_, credentials_.get());
        return *service_;
    }

    // A POST of one of the site's own forms completed as a browser sends it from the form's page:
    // with the form cookie that page set, before any of the request's own, and the page's token
    // first in the body. The game's posts carry neither.
    void asBrowser(server::WebRequest& q) const {
        if (q.method != "POST" || q.path == "/r0005.asp" || q.path == "/replay.asp") return;
        auto codeShaped = [](const std::string& v) {
            return v.size() == 32 && v.find_first_not_of("0123456789abcdef") == std::string::npos;
        };
        std::string binding = server::cookieValue(q.cookieHeader, server::sessionCookie);
        if (!codeShaped(binding)) {
            binding = "0123456789abcdef0123456789abcdef";
            q.cookieHeader =
                guard_.formCookie() + "=" + binding + (q.cookieHeader.empty() ? "" : "; ") + q.cookieHeader;
        }
        q.body = std::string(server::csrf::field) + "=" + guard_.tokenFor(binding) +
                 (q.body.empty() ? "" : "&") + q.body;
    }

    const std::string& formCookie() const { return guard_.formCookie(); }
    server::sql::SqlStore& store() { return *store_; }
    MailBox& mail() { return mail_; }

private:
    std::string file(const char* name) const { return (folder_ / name).string(); }

    server::ServerConfig config_;
    server::SodiumCrypto crypto_;
    server::csrf::Guard guard_;
    MailBox mail_;
    InProcessWorker worker_;
    std::filesystem::path folder_;
    std::unique_ptr<server::sql::SqlStore> store_;
    std::unique_ptr<server::KeyedCredentialCache> credentials_;
    std::unique_ptr<server::ScoreService> service_;
};

// The server's settings with the build's form key and every request limit as shipped.
inline server::ServerConfig fuzzConfig() {
    server::ServerConfig c;
    c.scrambleKey = buildconfig::scrambleKey;
    c.gameVersion = 3;
    c.hashOps = 1;
    c.hashMemoryKiB = 8;
    return c;
}

}  // namespace kesfuzz
