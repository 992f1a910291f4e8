// The online backup of a SQLite database into a new file.
#include "server/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "server/core/config.h"

namespace server {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

int failed(const std::string& why) {
    std::fprintf(stderr, "kes-server backup: %s\n", why.c_str());
    return 1;
}

std::string message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The first column of the first row of `sql`, as text.
std::string single(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(statement, 0))
            out = reinterpret_cast<const char*>(text);
    sqlite3_finalize(statement);
    return out;
}

}  // namespace

int runBackup(const std::vector<std::string>& args) {
    if (args.empty() || args[0].starts_with("--")) {
        std::fprintf(stderr, "usage: kes-server backup FILE [--config FILE] [--database DB]\n");
        return 1;
    }
    const std::string target = args[0];
    ConfigResult loaded = loadConfig({args.begin() + 1, args.end()}, ServerConfig{});
    if (!loaded.config)
        return failed(loaded.help ? "takes FILE and the settings that name the database" : loaded.error);
    const ServerConfig& config = *loaded.config;
    if (config.postgres())
        return failed("the database is PostgreSQL: back it up with pg_dump --format=custom");

    // The server's own file, opened for reading only: the backup never changes it, nor makes the
    // server's files belong to whoever runs the backup.
    sqlite3* raw = nullptr;
    int status = sqlite3_open_v2(config.database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection source(raw);
    if (status != SQLITE_OK) return failed("cannot open " + config.database + ": " + message(raw));
    sqlite3_busy_timeout(source.get(), 10000);
    if (single(source.get(), "SELECT count(*) FROM sqlite_schema WHERE name = 'registrations'") != "1")
        return failed(config.database + " is not a score database");

    // A new file only, made by us with no rights for others, so no earlier backup is overwritten
    // and the accounts' hashes are never readable by anyone else on the way.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failed("cannot create " + target + ": " + std::strerror(errno));
    ::close(fd);
    auto discard = [&](const std::string& why) {
        ::unlink(target.c_str());
        return failed(why);
    };

    raw = nullptr;
    status = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection copy(raw);
    if (status != SQLITE_OK) return discard("cannot open " + target + ": " + message(raw));
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup) return discard("cannot back up: " + message(copy.get()));
    // Every page in one step: one read transaction, so the copy is a single moment of the
    // database; the server's writers go on meanwhile, as they do beside any reader.
    do {
        status = sqlite3_backup_step(backup, -1);
        if (status == SQLITE_BUSY || status == SQLITE_LOCKED) sqlite3_sleep(100);
    } while (status == SQLITE_BUSY || status == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (status != SQLITE_DONE) return discard("the backup failed: " + message(copy.get()));
    // The copy stands on its own: no write-ahead log beside it.
    if (single(copy.get(), "PRAGMA journal_mode=DELETE") != "delete" ||
        single(copy.get(), "PRAGMA quick_check") != "ok")
        return discard("the copy does not check out: " + message(copy.get()));
    std::string users = single(copy.get(), "SELECT count(*) FROM users");
    std::string registrations = single(copy.get(), "SELECT count(*) FROM registrations");
    copy.reset();
    std::printf("kes-server backup: %s accounts and %s registrations copied to %s\n", users.c_str(),
                registrations.c_str(), target.c_str());
    return 0;
}

}  // namespace server
