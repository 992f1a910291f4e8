// Copying a store into another through their interfaces, so the target's own rules (the list of
// best scores, unique addresses) are built as by the server itself.
#include "server/migrate.h"

#include <cstdio>
#include <map>
#include <memory>

#include "server/sql/open_store.h"

namespace server {

int runMigrate(const std::vector<std::string>& args) {
    std::string from, to;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--from")
            from = args[i + 1];
        else if (args[i] == "--to")
            to = args[i + 1];
        else
            from.clear(), to.clear(), i = args.size();
    }
    if (from.empty() || to.empty() || args.size() != 4) {
        std::fprintf(stderr,
                     "usage: kes-server migrate --from sqlite:FILE --to postgresql://USER@HOST/NAME\n");
        return 1;
    }
    try {
        if (sql::isPostgresAddress(from)) {
            std::fprintf(stderr, "kes-server migrate: the source must be a SQLite database\n");
            return 1;
        }
        const std::unique_ptr<sql::SqlStore> source = sql::openStore(from);
        const std::unique_ptr<sql::SqlStore> target = sql::openStore(to);
        if (target->registrationCount() != 0 || target->playerCount() != 0) {
            std::fprintf(stderr,
                         "kes-server migrate: the target already holds registrations; it must be empty\n");
            return 1;
        }
        std::map<std::int64_t, std::int64_t> ids, registrationIds;
        std::int64_t users = 0, registrations = 0;
        for (const auto& [user, created] : source->allUsers()) {
            auto id = target->createUser(user.email, user.passwordHash, created);
            if (!id) {
                std::fprintf(stderr,
                             "kes-server migrate: the target already has an account for an address\n");
                return 1;
            }
            ids[user.id] = *id;
            ++users;
        }
        source->forEachRegistration([&](std::int64_t sourceId, Registration r) {
            r.userId = ids.at(r.userId);
            const std::int64_t id = target->addRegistration(r);
            if (r.toReview)
                target->setToReview(id, r.levels, r.verdict);
            else if (r.verified || !r.verdict.empty())
                target->setVerdict(id, r.verified, r.verdict);
            registrationIds[sourceId] = id;
            ++registrations;
        });
        source->forEachRecording(
            [&](std::int64_t sourceId, const std::string& digest, const std::string& bytes) {
                target->keepRecording(registrationIds.at(sourceId), digest, bytes);
            });
        std::printf("kes-server migrate: %lld accounts and %lld registrations copied\n",
                    static_cast<long long>(users), static_cast<long long>(registrations));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kes-server migrate: %s\n", e.what());
        return 1;
    }
}

}  // namespace server
