// Copying a store into another, every table as it stands (SqlStore::copyInto).
#include "server/migrate.h"

#include <cstdio>
#include <memory>

#include "server/sql/open_store.h"

namespace server {

int runMigrate(const std::vector<std::string>& args) {
    std::string from, to;
    // Reads the words in pairs; the bound i + 1 keeps the value in range. An unknown option
    // empties both names and moves i to the end, which leads to the usage text.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--from")
            from = args[i + 1];
        else if (args[i] == "--to")
            to = args[i + 1];
        else
            from.clear(), to.clear(), i = args.size();
    }
    // The count catches what the pairs miss: in "--from A --to B C" the loop never looks at C, but
    // five words are refused. "--from A --from B" has four and fails on the empty target.
    if (from.empty() || to.empty() || args.size() != 4) {
        std::fprintf(stderr,
                     "usage: kes-server migrate --from DATABASE --to DATABASE (each sqlite:FILE or "
                     "postgresql://USER@HOST/NAME)\n");
        return 1;
    }
    try {
        const std::unique_ptr<sql::SqlStore> source = sql::openStore(from);
        const std::unique_ptr<sql::SqlStore> target = sql::openStore(to);
        std::int64_t rows = 0, accounts = 0, registrations = 0;
        const auto copied = source->copyInto(*target);
        // Tables of 3 users, 10 registrations and 2 other rows give 15 rows in all; a table not in
        // the list leaves its own count at 0.
        for (const auto& [table, count] : copied) {
            rows += count;
            if (table == "users") accounts = count;
            if (table == "registrations") registrations = count;
        }
        std::printf(
            "kes-server migrate: %lld rows of %zu tables copied, %lld accounts and %lld registrations "
            "among them\n",
            static_cast<long long>(rows), copied.size(), static_cast<long long>(accounts),
            static_cast<long long>(registrations));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kes-server migrate: %s\n", e.what());
        return 1;
    }
}

}  // namespace server
