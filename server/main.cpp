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

    // Termination signals and SIGHUP, the reload signal, are taken by one thread, started before
    // anything slow, so that none of them ends the server by default: a stop during start-up
    // (opening or migrating the database) ends the process there, as a crash would, which the
    // store survives; once serving, a stop lets the requests under way finish; SIGHUP loads the
    // certificate again. A mail program that exits early must not end the server through SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    sigaddset(&signalSet, SIGINT);
    sigaddset(&signalSet, SIGTERM);
    sigaddset(&signalSet, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signalSet, nullptr);

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    server::HttpFrontend* serving = nullptr;  // set once the front end may be asked to stop
    std::thread signals([&] {
        for (;;) {
            int sig = 0;
            sigwait(&signalSet, &sig);
            std::unique_lock lock(mutex);
            if (sig == SIGHUP) {
                logLine("reload (SIGHUP)");
                if (serving) serving->reloadTls();
                continue;
            }
            if (!serving && !stopping) {
                logLine("stopped during start-up");
                std::_Exit(0);
            }
            stopping = true;
            if (serving) serving->stop();
            lock.unlock();
            wake.notify_all();
            return;
        }
    });
    // Every return from here on ends the signal thread first.
    auto endSignals = [&] {
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                stopping = true;
                serving = nullptr;
            }
        }
        pthread_kill(signals.native_handle(), SIGTERM);
        signals.join();
    };

    try {
        const std::unique_ptr<server::sql::SqlStore> opened =
            server::sql::openStore(server::databaseAddress(config),
                                   config.syncFull ? server::sql::Sync::full : server::sql::Sync::normal);
        server::Store& store = *opened;
        server::SodiumCrypto crypto(config.hashOps, config.hashMemoryKiB, config.hashThreads,
                                    config.hashQueue);
        server::SendmailMailer mailer(config.sendmail, config.mailFrom);
        server::ProcessReplayWorker replays(
            server::findReplayWorker("/proc/self/exe"),
            {.concurrent = config.replayWorkers, .queued = config.replayQueue});
        server::KeyedCredentialCache credentials;
        server::ScoreService service(config, store, crypto, mailer, wallClock, &replays, &credentials);
        // Password checks and replays wait on handler threads; the pool holds those beside the
        // ones for pages.
        server::HttpFrontend frontend(config, service, logLine,
                                      crypto.capacity() + config.replayWorkers + config.replayQueue);
        if (!frontend.bind()) {
            std::fprintf(stderr, "kes-server: cannot listen on %s port %d\n", config.listen.c_str(),
                         config.port);
            endSignals();
            return 1;
        }
        // The address of a PostgreSQL database may carry a password: it is not printed.
        const std::string where = config.postgres() ? "PostgreSQL" : "database " + config.database;
        std::fprintf(stderr, "kes-server: listening on %s://%s:%d (%s, schema %d)\n",
                     config.tls() ? "https" : "http", config.listen.c_str(), frontend.port(), where.c_str(),
                     opened->schemaVersion());
        std::fflush(stderr);

        {
            std::lock_guard lock(mutex);
            serving = &frontend;
            // A stop that came while the start line was printed.
            if (stopping) frontend.stop();
        }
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
        {
            std::lock_guard lock(mutex);
            serving = nullptr;
        }
        endSignals();
        wake.notify_all();
        purge.join();
        logLine("stopped");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kes-server: %s\n", e.what());
        endSignals();
        return 1;
    }
    return 0;
}
