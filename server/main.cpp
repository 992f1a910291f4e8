// kes-server: the score server, the web site and the redirect service of the game in one process.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "build_config.h"
#include "server/backup.h"
#include "server/core/config.h"
#include "server/core/service.h"
#include "server/credential_cache.h"
#include "server/http_frontend.h"
#include "server/migrate.h"
#include "server/replay_worker.h"
#include "server/sendmail_mailer.h"
#include "server/sodium_crypto.h"
#include "server/sql/open_store.h"

namespace {

server::Millis wallClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void logLine(const std::string& line) {
    // One write per line, so the lines of parallel requests never interleave.
    std::string out = "kes-server: " + line + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "migrate") return server::runMigrate({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "backup") return server::runBackup({args.begin() + 1, args.end()});
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("kes-server %s\n", buildconfig::version);
        return 0;
    }
    server::ServerConfig defaults;
    defaults.scrambleKey = buildconfig::scrambleKey;
    server::ConfigResult loaded = server::loadConfig(args, defaults);
    if (loaded.help) {
        std::fputs(server::configUsage().c_str(), stdout);
        return 0;
    }
    if (!loaded.config) {
        std::fprintf(stderr, "kes-server: %s\n", loaded.error.c_str());
        return 1;
    }
    const server::ServerConfig& config = *loaded.config;

    // Termination signals and SIGHUP, the reload signal, are taken by one thread below, so that
    // none of them ends the server by default; a mail program that exits early must not end it
    // through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    sigset_t takenSignals;
    sigemptyset(&takenSignals);
    sigaddset(&takenSignals, SIGINT);
    sigaddset(&takenSignals, SIGTERM);
    sigaddset(&takenSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &takenSignals, nullptr);

    try {
        const std::unique_ptr<server::sql::SqlStore> opened =
            server::sql::openStore(server::databaseAddress(config),
                                   config.syncFull ? server::sql::Sync::full : server::sql::Sync::normal);
        server::Store& store = *opened;
        server::SodiumCrypto crypto(config.hashOps, config.hashMemoryKiB);
        server::SendmailMailer mailer(config.sendmail, config.mailFrom);
        server::ProcessReplayWorker replays(
            server::findReplayWorker("/proc/self/exe"),
            {.concurrent = config.replayWorkers, .queued = config.replayQueue});
        server::KeyedCredentialCache credentials;
        server::ScoreService service(config, store, crypto, mailer, wallClock, &replays, &credentials);
        server::HttpFrontend frontend(config, service, logLine);
        if (!frontend.bind()) {
            std::fprintf(stderr, "kes-server: cannot listen on %s port %d\n", config.listen.c_str(),
                         config.port);
            return 1;
        }
        // The address of a PostgreSQL database may carry a password: it is not printed.
        const std::string where = config.postgres() ? "PostgreSQL" : "database " + config.database;
        std::fprintf(stderr, "kes-server: listening on %s://%s:%d (%s, schema %d)\n",
                     config.tls() ? "https" : "http", config.listen.c_str(), frontend.port(), where.c_str(),
                     opened->schemaVersion());
        std::fflush(stderr);

        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false;
        std::thread signals([&] {
            int sig = 0;
            while (sigwait(&takenSignals, &sig) == 0 && sig == SIGHUP) logLine("reload (SIGHUP)");
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            wake.notify_all();
            frontend.stop();
        });
        std::thread purge([&] {
            std::unique_lock lock(mutex);
            while (!wake.wait_for(lock, std::chrono::minutes(1), [&] { return stopping; })) {
                try {
                    store.purgeExpired(wallClock());
                } catch (const server::StoreError& e) {
                    logLine(std::string("purge failed: ") + e.what());
                }
            }
        });
        frontend.run();
        // run() also returns when listening fails; make sure both helpers end.
        pthread_kill(signals.native_handle(), SIGTERM);
        signals.join();
        purge.join();
        logLine("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kes-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
