// The stores, each test over SQLite, PostgreSQL and the store in memory: migrations, one-time codes
// and rate windows under concurrency, the lists and their sizes as verdicts come, kept recordings,
// durability of what they have taken, and databases of the former schema carried forward.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "server/core/store_policy.h"
#include "server/sql/dialect.h"
#include "server/sql/migrations.h"
#include "server/sql/open_store.h"
#include "server/sql/postgres_connection.h"
#include "store_kinds.h"

using namespace server;

namespace {

// Fills in just the owner, score and time. Everything else keeps the defaults of Registration, so
// a test that wants a hidden score sets hiddenReason on the result before adding it.
Registration listed(std::int64_t user, std::int32_t score, Millis at) {
    Registration r;
    r.userId = user;
    r.score = score;
    r.at = at;
    return r;
}

// Each test over a fresh store of the kind in its parameter.
class StoreTest : public testing::TestWithParam<const char*> {
protected:
    // A skip raised here keeps the test body from running, which is why the bodies can dereference
    // made without testing it for null.
    void SetUp() override {
        made = servertest::makeStore(GetParam(), dir);
        if (!made) GTEST_SKIP() << "PostgreSQL is not installed";
    }
    // Declared before made, so that it is destroyed after it: members go in reverse order, and the
    // SQLite store must be closed while its folder object still exists.
    servertest::TempDir dir;
    std::unique_ptr<Store> made;
};

}  // namespace

// Runs every TEST_P of StoreTest once per entry of storeKinds. kindName puts the kind in the
// test's name, and gtest accepts only letters, digits and underscores there, so a new kind must be
// spelled within those.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::ValuesIn(servertest::storeKinds), servertest::kindName);

TEST(SqliteStore, ReopeningKeepsEverythingAndRefusesANewerSchemaOrAnotherFile) {
    servertest::TempDir dir;
    const std::string path = dir.file("s.db");
    {
        // The block matters: the store is destroyed at its end, so the next opening reads what
        // reached the file and not what a live object remembers.
        auto store = sql::openStore(path);
        auto id = store->createUser("anna@example.org", "hash", 1);
        ASSERT_TRUE(id);
        store->addRegistration(listed(*id, 10, 2));
    }
    {
        // The same file under the "sqlite:" form of the address; the bare path was used above, and
        // both must lead to one database.
        auto store = sql::openStore("sqlite:" + path);
        EXPECT_EQ(store->playerCount(), 1);
        // An address is matched without regard to case but handed back as it was first written.
        EXPECT_EQ(store->findUser("ANNA@EXAMPLE.ORG")->email, "anna@example.org");
    }
    // A plain SQLite connection changes the version behind the store's back. No store has the file
    // open at this point, so nothing competes for its lock.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(sql::openStore(path), StoreError);

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before openStore looks at it.
    std::ofstream(dir.file("text.db")) << "not a database, just some text that is long enough to be read";
    EXPECT_THROW(sql::openStore(dir.file("text.db")), StoreError);
    // SQLite creates a missing file but not the folders above it, so this opening has to fail.
    EXPECT_THROW(sql::openStore(dir.file("missing/folder/s.db")), StoreError);
}

TEST_P(StoreTest, ACodeIsTakenOnceEvenByManyThreadsAndNeverAfterItExpires) {
    Store& store = *made;
    // Belongs to user 7 and expires at 1000. The threads below ask at 500, so expiry plays no part
    // and the race alone decides who gets it.
    store.putCode("login", "d1", 7, 1000);
    std::atomic<int> winners = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&] {
            // The result converts to true when a user came back. Looking the code up and removing
            // it must be one step in the store: done as two, a pair of threads could both find it
            // and winners would pass 1.
            if (takeLiveCode(store, "login", "d1", 500)) ++winners;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners, 1);

    // The order of the next attempts carries the test: the last one asks at 500, when the code
    // would still be live by its time, and is refused because it has already been removed.
    store.putCode("reset", "d2", 7, 1000);
    EXPECT_FALSE(takeLiveCode(store, "login", "d2", 500)) << "a code serves its own purpose only";
    EXPECT_FALSE(takeLiveCode(store, "reset", "d2", 1000)) << "expired at its time";
    EXPECT_FALSE(takeLiveCode(store, "reset", "d2", 500)) << "and gone";
}

// The arguments after the key are the time, the window's length and the limit. Time 60'500 with
// windows of 60'000 lies in the window from 60'000 to 120'000, so the 8 x 25 = 200 attempts share
// one count, of which the first 50 pass.
TEST_P(StoreTest, RateWindowsCountEveryAttemptOnceAcrossThreads) {
    Store& store = *made;
    std::atomic<int> allowed = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 25; ++j)
                if (allowAttempt(store, "k", 60'500, 60'000, 50)) ++allowed;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(allowed, 50);
    EXPECT_TRUE(allowAttempt(store, "k", 120'000, 60'000, 50)) << "the next window starts afresh";
    // A limit of 1 passes in the window where "k" is used up, which shows that keys are counted
    // apart.
    EXPECT_TRUE(allowAttempt(store, "other", 60'500, 60'000, 1));
    // The window from 120'000 to 180'000 is over by 200'000. It already holds one attempt from
    // above, so the limit of 1 on the next line could not be met again unless the purge had
    // removed that count.
    store.purgeExpired(200'000);
    EXPECT_TRUE(allowAttempt(store, "k", 120'000, 60'000, 1)) << "purged windows count from zero";
}

TEST_P(StoreTest, ConcurrentRegistrationsAreAllKeptAndTheListStaysOnePerPlayer) {
    Store& store = *made;
    std::vector<std::int64_t> users;
    // createUser gives an empty optional for an address already taken; these are distinct, so the
    // result is dereferenced at once.
    for (int i = 0; i < 8; ++i)
        users.push_back(*store.createUser("p" + std::to_string(i) + "@example.org", "h", 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // At each step every thread registers for the same player.
            for (int j = 0; j < 40; ++j) store.addRegistration(listed(users[j % 8], t * 100 + j, j));
        });
    for (auto& t : threads) t.join();
    // Eight threads with 40 registrations each. The list below still has 8 entries, since it holds
    // one per player.
    EXPECT_EQ(store.registrationCount(), 320);
    auto list = store.bestScores(0, 100);
    ASSERT_EQ(list.size(), 8u);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].score, list[i].score);
    // The last thread's last score: 7 * 100 + 39, for the player at 39 % 8 = 7.
    EXPECT_EQ(list[0].score, 739);
    // Every move of the counts was kept, however the writers met: each place is each best.
    std::map<std::int64_t, std::int32_t> best;
    // Works out the expected bests without the store. They come from thread 7 and j from 32 to 39,
    // so player 0 ends with 732 and player 7 with 739. No two are equal, so the order does not
    // depend on how the threads interleaved.
    for (int t = 0; t < 8; ++t)
        for (int j = 0; j < 40; ++j) best[users[j % 8]] = std::max(best[users[j % 8]], t * 100 + j);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The entries carry an address and no user id, so the id is looked up before placeOf can
        // be asked.
        const std::int64_t user = store.findUser(list[i].email)->id;
        EXPECT_EQ(list[i].score, best[user]);
        EXPECT_EQ(store.placeOf(user), static_cast<std::int64_t>(i) + 1);
        // A page of one entry at this offset must agree with the long page. at() throws on an
        // empty page, where operator[] would be undefined.
        EXPECT_EQ(store.bestScores(static_cast<std::int64_t>(i), 1).at(0).email, list[i].email);
    }
    // Far above every other score, so it would head the list at once if the reason for hiding it
    // were ignored.
    Registration hidden = listed(users[0], 100000, 1);
    hidden.hiddenReason = "tampered";
    store.addRegistration(hidden);
    EXPECT_EQ(store.bestScores(0, 1)[0].score, 739) << "a hidden score never reaches the list";
}

TEST_P(StoreTest, SessionsEndAtTheirTimeOrWhenDropped) {
    Store& store = *made;
    store.putSession("s1", 3, 100);
    // The end is exclusive: a session that ends at 100 still answers at 99 and no longer at 100.
    EXPECT_EQ(store.sessionUser("s1", 99), 3);
    EXPECT_FALSE(store.sessionUser("s1", 100));
    store.putSession("s2", 4, 100);
    store.dropSession("s2");
    // Asked at time 1, long before its end at 100, so that the drop alone can explain the refusal.
    EXPECT_FALSE(store.sessionUser("s2", 1));
}

TEST_P(StoreTest, TheVerifiedListFollowsEveryVerdictAndBothListsKnowTheirSize) {
    Store& store = *made;
    const std::int64_t anna = *store.createUser("anna@example.org", "h", 0);
    const std::int64_t bert = *store.createUser("bert@example.org", "h", 0);
    const std::int64_t a500 = store.addRegistration(listed(anna, 500, 1));
    const std::int64_t a700 = store.addRegistration(listed(anna, 700, 2));
    Registration hidden = listed(anna, 900, 3);
    hidden.hiddenReason = "tampered";
    const std::int64_t a900 = store.addRegistration(hidden);
    const std::int64_t b700 = store.addRegistration(listed(bert, 700, 4));
    // Anna has three registrations and Bert one, yet this counts players with a place on the list
    // and not registrations.
    EXPECT_EQ(store.playerCount(), 2);

    // Puts the list and its separately asked size into one string, such as "anna 700;bert 700;2",
    // so that each step checks them together: an entry that moved without its count, or the
    // reverse, shows up.
    auto verifiedList = [&] {
        std::string text;
        for (const auto& e : store.bestScores(0, 10, true))
            text += e.email.substr(0, 4) + " " + std::to_string(e.score) + ";";
        return text + std::to_string(store.playerCount(true));
    };
    // The steps build on one another: list is what must stand after this verdict and all those
    // before it, so they cannot be reordered or run alone.
    struct Step {
        std::int64_t registration;
        bool verified;
        const char* list;
    };
    // When a700 loses its verdict, Anna falls back to the 500 verified in the first step and Bert
    // leads. When that goes too she leaves the list, although a900 is still verified, because it
    // is hidden. The store must therefore look through a player's remaining scores and not merely
    // delete the entry.
    const Step steps[] = {
        {a500, true, "anna 500;1"},
        {a900, true, "anna 500;1"},  // a hidden score stays off this list too
        {a700, true, "anna 700;1"},
        {b700, true, "anna 700;bert 700;2"},  // the equal score: the earlier first
        {a700, false, "bert 700;anna 500;2"},
        {a500, false, "bert 700;1"},
        {a500 + 1000, true, "bert 700;1"},  // no such registration
    };
    for (const auto& s : steps) {
        store.setVerdict(s.registration, s.verified, s.verified ? "" : "replayed to another score");
        EXPECT_EQ(verifiedList(), s.list) << "after the verdict on " << s.registration;
    }
    EXPECT_EQ(store.playerCount(), 2) << "verdicts leave the list of all scores as it is";
}

TEST_P(StoreTest, ConcurrentVerdictsOfOnePlayerLeaveTheirBestVerifiedScore) {
    Store& store = *made;
    const std::int64_t anna = *store.createUser("anna@example.org", "h", 0);
    std::vector<std::int64_t> ids;
    // The registration at index i has score i + 1, which the verdicts below rely on.
    for (int i = 1; i <= 48; ++i) ids.push_back(store.addRegistration(listed(anna, i, i)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes the indexes t, t + 8, t + 16 and so on, so each registration is
            // judged exactly once while the eight threads compete over one player's best. A store
            // that read the best and wrote it back in separate steps could let a lower score
            // overwrite a higher one.
            for (std::size_t i = static_cast<std::size_t>(t); i < ids.size(); i += 8)
                store.setVerdict(ids[i], (i + 1) % 6 != 0, "");
        });
    for (auto& t : threads) t.join();
    auto list = store.bestScores(0, 10, true);
    ASSERT_EQ(list.size(), 1u);
    // 48 is a multiple of six and gets a negative verdict, so 47 is the highest left.
    EXPECT_EQ(list[0].score, 47) << "48, like every sixth, is not verified";
    EXPECT_EQ(store.playerCount(true), 1);
}

// A database served before the list kept its sizes and best verified scores: brought up to date,
// it starts with both right.
TEST(Stores, AnOlderDatabaseGainsTheListSizesAndBestVerifiedScores) {
    // Fills a store of the present schema, takes its newer tables and columns away by plain SQL,
    // and opens it again. The migrations then have to work out sizes and bests from the
    // registrations alone, since the tables that held them are gone.
    servertest::TempDir dir;
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    // One entry per database. open is a function because the database is opened twice, before and
    // after the rewind, and exec runs SQL without going through the store.
    struct Kind {
        std::string address;
        std::function<std::unique_ptr<Store>()> open;
        std::string rewind;  // back to the schema before them, the data kept
        std::function<void(const std::string&)> exec;
    };
    // In the shared text below, the index registrations_to_review is dropped before the column
    // to_review, since SQLite refuses to drop a column that an index still uses.
    std::vector<Kind> kinds;
    // The later migrations' tables and columns go first.
    const std::string laterOnes =
        "DROP INDEX registrations_to_review; ALTER TABLE registrations DROP COLUMN to_review;"
        " ALTER TABLE registrations DROP COLUMN levels; DROP TABLE audit_log; DROP TABLE class_members; DROP TABLE school_classes; DROP TABLE frozen_standings;"
        " DROP TABLE competitions; DROP INDEX registrations_by_time; ALTER TABLE users DROP COLUMN role;"
        " ALTER TABLE users DROP COLUMN desk_reason; ALTER TABLE registrations DROP COLUMN desk_reason; ";
    // The lambdas of the SQLite entry hold this by reference, so it has to live as long as they
    // are called, that is, at the level of the test.
    const std::string file = dir.file("old.db");
    // Ends by setting the version to 2: without that, the next openStore would take the schema for
    // current and leave the dropped tables missing.
    kinds.push_back(
        {file, [&] { return sql::openStore(file); },
         "DROP TABLE opt_outs; DROP TABLE opt_out_links; DROP TABLE failures; DROP INDEX sessions_by_user;"
         " DROP INDEX codes_by_user; " +
             laterOnes +
             "DROP TABLE rank_scores; DROP TABLE rank_times; DROP TABLE recordings; DROP TRIGGER best_scores_added; DROP TRIGGER best_scores_removed;"
             " DROP TABLE list_sizes;"
             " DROP TABLE verified_best; UPDATE schema_version SET version = 2;",
         [&](const std::string& sql) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                 << sqlite3_errmsg(db);
             sqlite3_close(db);
         }});
    // Without PostgreSQL the test goes on with SQLite alone, unlike the parameterized tests, which
    // skip that kind.
    if (pg) {
        // Local to this block, so the lambdas below copy it; a reference would dangle once the
        // loop over kinds runs.
        const std::string db = pg->freshDatabase();
        // CASCADE on the function takes the triggers that call it along, so none has to be dropped
        // by name as in the SQLite text.
        kinds.push_back(
            {db, [db] { return sql::openStore(db); },
             "DROP TABLE opt_outs; DROP TABLE opt_out_links; DROP TABLE failures; DROP INDEX sessions_by_user;"
             " DROP INDEX codes_by_user; " +
                 laterOnes +
                 "DROP TABLE rank_scores; DROP TABLE rank_times; DROP TABLE recordings; DROP TABLE list_sizes; DROP TABLE verified_best; DROP FUNCTION list_size_follows CASCADE;"
                 " UPDATE schema_version SET version = 2;",
             [db](const std::string& sql) {
                 // The SQL stands between single quotes for the shell, so a rewind text for
                 // PostgreSQL must not contain any itself. ON_ERROR_STOP makes psql report a
                 // failed statement through its exit status, which is what the check below reads.
                 const std::string psql = std::string(servertest::PostgresServer::bin) +
                                          "/psql -q -v ON_ERROR_STOP=1 -d '" + db + "' -c '" + sql +
                                          "' > /dev/null";
                 ASSERT_EQ(std::system(psql.c_str()), 0);
             }});
    }
    for (auto& kind : kinds) {
        {
            // Scoped so that this store is closed before the rewind changes the tables under it.
            auto store = kind.open();
            // Player p gets the scores 100p, 100p + 1 and 100p + 2. Players 1 and 2 have their
            // first two verified, so their verified bests are 101 and 201, below their bests of
            // 102 and 202. Player 0 has none verified, hence sizes of 3 and 2 after reopening.
            for (int p = 0; p < 3; ++p) {
                const std::int64_t user =
                    *store->createUser("p" + std::to_string(p) + "@example.org", "h", 0);
                for (int i = 0; i < 3; ++i) {
                    const std::int64_t id = store->addRegistration(listed(user, 100 * p + i, i));
                    if (p > 0 && i < 2) store->setVerdict(id, true, "");
                }
            }
        }
        kind.exec(kind.rewind);
        auto store = kind.open();
        EXPECT_EQ(store->playerCount(), 3);
        EXPECT_EQ(store->playerCount(true), 2);
        auto verified = store->bestScores(0, 10, true);
        ASSERT_EQ(verified.size(), 2u);
        EXPECT_EQ(verified[0].score, 201);
        EXPECT_EQ(verified[1].score, 101);
        // A newcomer after the migration: a size that was computed once but not kept up would
        // still say 3.
        const std::int64_t late = *store->createUser("late@example.org", "h", 0);
        store->addRegistration(listed(late, 5, 9));
        EXPECT_EQ(store->playerCount(), 4) << "and keeps them from then on";
    }
}

TEST_P(StoreTest, EveryPageOfEitherListIsItsSliceOfTheWholeList) {
    Store& store = *made;
    for (int p = 0; p < 9; ++p) {
        const std::int64_t user = *store.createUser("p" + std::to_string(p) + "@example.org", "h", 0);
        // Ties in score, told apart by time, and by the account where the time is equal too.
        const std::int64_t id = store.addRegistration(listed(user, 100 * (p % 4), 10 - p % 3));
        // Players 1, 4 and 7 stay unverified, so the list of all has nine entries and the verified
        // one six.
        if (p % 3 != 1) store.setVerdict(id, true, "");
    }
    for (bool verified : {false, true}) {
        const auto whole = store.bestScores(0, 100, verified);
        ASSERT_EQ(static_cast<std::int64_t>(whole.size()), store.playerCount(verified));
        // Offsets run to 10, past the end of both lists, where a page must be empty and not an
        // error.
        for (std::int64_t length : {1, 2, 4})
            for (std::int64_t offset = 0; offset <= 10; ++offset) {
                const auto page = store.bestScores(offset, length, verified);
                // Both bounds are cut to the size of the list. On the verified list of six, offset
                // 5 with length 4 gives first 5 and last 6, so one entry is expected.
                const auto first = std::min<std::size_t>(whole.size(), static_cast<std::size_t>(offset));
                const auto last =
                    std::min<std::size_t>(whole.size(), static_cast<std::size_t>(offset + length));
                // Fatal on purpose: the loop below indexes whole by the page's length, and a page
                // too long would read beyond it.
                ASSERT_EQ(page.size(), last - first) << verified << " " << offset << "+" << length;
                for (std::size_t i = 0; i < page.size(); ++i) {
                    EXPECT_EQ(page[i].email, whole[first + i].email)
                        << verified << " " << offset << "+" << length;
                    // Places count from 1 over the whole list, not within the page.
                    EXPECT_EQ(page[i].place, static_cast<std::int64_t>(first + i + 1));
                    EXPECT_EQ(page[i].score, whole[first + i].score);
                }
            }
    }
}

// Every place, by page and by player, checked against the list worked out here, after changes at
// the top, in the middle and at the end, many players at one score and in one millisecond, a
// player climbing past others, and verdicts made and unmade.
TEST_P(StoreTest, PlacesStayExactWhereverTheListChanges) {
    Store& store = *made;
    struct Best {
        std::int32_t score;
        Millis at;
        std::int64_t registration;
    };
    // The expected state, kept beside the store: each player's best of all scores, and of the
    // verified ones. Every change goes through add or verdict below, which update both sides, and
    // check compares them.
    std::map<std::int64_t, Best> all, verified;
    std::map<std::int64_t, std::string> emails;
    std::map<std::int64_t, std::int64_t> ownerOf;
    std::map<std::int64_t, Registration> kept;
    // Looks the player up first, because the same n comes back many times and createUser refuses
    // an address it already has. The address is noted on creation, for check to turn ids into
    // addresses.
    auto user = [&](int n) {
        const std::string email = "p" + std::to_string(n) + "@example.org";
        if (auto found = store.findUser(email)) return found->id;
        const std::int64_t id = *store.createUser(email, "h", 0);
        emails[id] = email;
        return id;
    };
    auto add = [&](int n, std::int32_t score, Millis at) {
        const std::int64_t u = user(n);
        const std::int64_t id = store.addRegistration(listed(u, score, at));
        ownerOf[id] = u;
        kept[id] = listed(u, score, at);
        // contains has to come first: all[u] would insert an entry with score 0, which the first
        // scores of 0 and -40 could not beat. Strictly greater keeps the earlier time when a
        // player repeats their best.
        if (!all.contains(u) || score > all[u].score) all[u] = {score, at, id};
        return id;
    };
    // Ordered by id, which verdict relies on when it walks the set.
    std::set<std::int64_t> verifiedIds;
    // Recomputes the player's verified best from every registration still verified instead of
    // adjusting it, so taking a verdict back needs no case of its own.
    auto verdict = [&](std::int64_t id, bool ok) {
        store.setVerdict(id, ok, ok ? "" : "no");
        ok ? (void)verifiedIds.insert(id) : (void)verifiedIds.erase(id);
        const std::int64_t u = ownerOf[id];
        // Removed before the search, so a player with nothing verified left stays absent from the
        // expected list.
        verified.erase(u);
        for (std::int64_t v : verifiedIds)  // in the order they came: the earlier wins a tie
            if (ownerOf[v] == u && (!verified.contains(u) || kept[v].score > verified[u].score ||
                                    (kept[v].score == verified[u].score && kept[v].at < verified[u].at)))
                verified[u] = {kept[v].score, kept[v].at, v};
    };
    auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        for (bool v : {false, true}) {
            // Sorting these tuples upward gives the order of the list: the negated score puts the
            // highest first, then the earlier time, then the lower account id.
            std::vector<std::tuple<std::int64_t, Millis, std::int64_t>> order;
            // Widened before the minus sign, since negating the lowest 32-bit value would
            // overflow.
            for (const auto& [u, b] : v ? verified : all) order.emplace_back(-std::int64_t{b.score}, b.at, u);
            std::sort(order.begin(), order.end());
            ASSERT_EQ(store.playerCount(v), static_cast<std::int64_t>(order.size()));
            // Pages of 3 cut through runs of tied scores; 50 is more than the 18 players ever
            // listed, so those pages run from the offset to the end.
            for (std::int64_t length : {3, 50})
                for (std::int64_t offset = 0; offset <= static_cast<std::int64_t>(order.size());
                     offset += 1) {
                    const auto page = store.bestScores(offset, length, v);
                    // At an offset equal to the size this is 0, the empty page after the last
                    // entry.
                    const auto expected =
                        std::min<std::int64_t>(length, static_cast<std::int64_t>(order.size()) - offset);
                    ASSERT_EQ(static_cast<std::int64_t>(page.size()), expected) << v << " " << offset;
                    for (std::size_t i = 0; i < page.size(); ++i) {
                        const auto& [negScore, at, u] = order[static_cast<std::size_t>(offset) + i];
                        ASSERT_EQ(page[i].email, emails[u])
                            << v << " at " << offset + static_cast<std::int64_t>(i);
                        EXPECT_EQ(page[i].place, offset + static_cast<std::int64_t>(i) + 1);
                        EXPECT_EQ(std::pair(std::int64_t{page[i].score}, page[i].at),
                                  std::pair(-negScore, at));
                    }
                }
            // placeOf knows the list of all scores only, so there is nothing to compare it with on
            // the verified pass.
            if (!v)
                for (std::size_t i = 0; i < order.size(); ++i)
                    ASSERT_EQ(store.placeOf(std::get<2>(order[i])), static_cast<std::int64_t>(i) + 1)
                        << emails[std::get<2>(order[i])];
        }
    };
    // Many players at one score, in order of time, three in one millisecond.
    for (int p = 0; p < 12; ++p) add(p, 500, p < 3 ? 7'000 : 1'000 * p);
    // Players 0, 1, 2 and 7 all have the time 7'000 here, so their accounts alone decide the order
    // among them, after players 3 to 6 and before 8 to 11.
    check("one score");
    add(20, 900, 50'000);  // a new top
    add(21, 1, 50'000);    // a new last
    // Lands between player 3 at 3'000 and player 4 at 4'000, which moves everyone behind it down
    // by one.
    add(22, 500, 3'500);   // among the tied, by time
    add(23, 500, 7'000);   // in the millisecond of three, by account
    add(24, 0, 60'000);
    add(25, -40, 60'000);  // below zero, still in order
    check("top, end, middle");
    add(21, 400, 70'000);  // the last climbs past one
    // Above the 500s but below the 900 of player 20, so it stops at second place until the 950 on
    // the next line.
    add(21, 600, 80'000);  // and past the tied
    add(21, 950, 90'000);  // to the top
    add(5, 500, 95'000);   // an equal score later changes nothing
    add(6, 499, 96'000);   // nor a lower one
    check("climbing");
    // Taken now, while the 950 is this player's best; the 960 added later replaces it in all.
    const std::int64_t top = all[user(21)].registration;
    // Players 0, 1, 2 and 7 tie in both score and time, so the verified list has to fall back on
    // the account order as well.
    for (int p : {0, 1, 2, 7, 20}) verdict(all[user(p)].registration, true);
    verdict(top, true);
    // 960 beats the 950 held in top, so once verified it becomes the player's entry on both lists.
    const std::int64_t lower = add(21, 960, 97'000);
    verdict(lower, true);
    check("verdicts");
    verdict(lower, false);  // back to the earlier verified one
    // Player 1 has no other verified score, so this takes them off the verified list altogether,
    // where player 21 above merely fell back to 950.
    verdict(all[user(1)].registration, false);
    check("verdicts unmade");
    // The 5000 would lead the list if any part of it were stored. The count after it and the full
    // check show that the refusal undid the whole registration, not just its place.
    EXPECT_THROW(store.addRegistration(listed(user(3), 5000, -1)), StoreError)
        << "a time the list cannot rank";
    EXPECT_EQ(store.registrationCount(), static_cast<std::int64_t>(kept.size())) << "and nothing kept of it";
    check("after a refused one");
}

TEST_P(StoreTest, ARecordingIsKeptPerRegistrationFoundByItsDigestAndNamedOnTheList) {
    Store& store = *made;
    const std::int64_t anna = *store.createUser("anna@example.org", "h", 0);
    const std::int64_t bert = *store.createUser("bert@example.org", "h", 0);
    const std::int64_t a1 = store.addRegistration(listed(anna, 500, 1));
    const std::int64_t b1 = store.addRegistration(listed(bert, 400, 2));
    std::string bytes;  // every byte value, NUL and invalid UTF-8 among them
    // Two rounds of 0 to 255. Storing this as text, or up to the first NUL, would lose or change
    // bytes.
    for (int i = 0; i < 512; ++i) bytes += static_cast<char>(i % 256);

    EXPECT_FALSE(store.recordingOf(a1));
    EXPECT_FALSE(store.registrationWithRecording("da"));
    store.keepRecording(a1, "da", bytes);
    EXPECT_EQ(store.recordingOf(a1), bytes);
    EXPECT_EQ(store.registrationWithRecording("da"), a1);
    store.keepRecording(a1, "db", "again");
    EXPECT_EQ(store.recordingOf(a1), "again") << "a later recording replaces the first";
    EXPECT_FALSE(store.registrationWithRecording("da")) << "and its digest with it";
    store.keepRecording(b1, "db", "");
    // The optional must hold an empty string; an empty optional would mean that no recording was
    // kept.
    EXPECT_EQ(store.recordingOf(b1), "") << "an empty recording is kept as one";
    EXPECT_EQ(store.registrationWithRecording("db"), a1) << "of two with one digest, the first";
    EXPECT_THROW(store.keepRecording(b1 + 100, "dx", "x"), StoreError);
    EXPECT_FALSE(store.registrationWithRecording("dx")) << "nothing kept for no registration";
    EXPECT_FALSE(store.recordingOf(b1 + 100));

    // Each place names the registration that gives it, and whether its recording is kept.
    const std::int64_t a2 = store.addRegistration(listed(anna, 900, 3));
    // Writes an entry as its registration id with + when a recording is kept and - when not.
    auto places = [&](bool verifiedOnly) {
        std::string text;
        for (const auto& e : store.bestScores(0, 10, verifiedOnly))
            text += std::to_string(e.registrationId) + (e.hasRecording ? "+" : "-") + ";";
        return text;
    };
    // Anna's place is now a2, which has no recording, although her earlier a1 has one: the mark
    // belongs to the registration and not to the player. Bert's empty recording still counts as
    // kept.
    EXPECT_EQ(places(false), std::to_string(a2) + "-;" + std::to_string(b1) + "+;");
    store.setVerdict(a1, true, "");
    store.setVerdict(a2, true, "");
    // Taking the verdict back returns the verified place to a1, and the mark has to follow it to
    // a1's recording.
    store.setVerdict(a2, false, "replayed to another score");
    EXPECT_EQ(places(true), std::to_string(a1) + "+;");
}

// A score to review is off the verified list, waits on the desk's list with its levels and
// reason, and a verdict (the desk's accept or reject, or a later replay) ends its review.
TEST_P(StoreTest, AScoreToReviewWaitsOffTheVerifiedListUntilAVerdict) {
    Store& store = *made;
    const std::int64_t anna = *store.createUser("anna@example.org", "h", 0);
    const std::int64_t bert = *store.createUser("bert@example.org", "h", 0);
    const std::int64_t a1 = store.addRegistration(listed(anna, 500, 1));
    const std::int64_t a2 = store.addRegistration(listed(anna, 900, 2));
    const std::int64_t b1 = store.addRegistration(listed(bert, 700, 3));
    store.setVerdict(a1, true, "");
    store.setVerdict(a2, true, "");
    auto verifiedList = [&] {
        std::string text;
        for (const auto& e : store.bestScores(0, 10, true)) text += std::to_string(e.score) + ";";
        return text + std::to_string(store.playerCount(true));
    };
    // One entry reads like "2 anna 900 L7 reason;". The argument of scoresToReview is the most
    // entries wanted, as the call with 1 below shows.
    auto waiting = [&] {
        std::string text;
        for (const ReviewItem& i : store.scoresToReview(10))
            text += std::to_string(i.registrationId) + " " + i.email.substr(0, 4) + " " +
                    std::to_string(i.score) + " L" + std::to_string(i.levels) + " " + i.reason + ";";
        return text;
    };
    ASSERT_EQ(verifiedList(), "900;1");

    store.setToReview(a2, 7, "the ticks keep an even beat");
    // This score had no verdict yet, so review can start from an unjudged score as well as from a
    // verified one.
    store.setToReview(b1, 3, "one beat");
    // Sending a2 to review works like withdrawing its verdict: Anna's place goes back to the 500
    // verified as a1.
    EXPECT_EQ(verifiedList(), "500;1") << "the verified score under review leaves the list";
    EXPECT_EQ(waiting(), std::to_string(a2) + " anna 900 L7 the ticks keep an even beat;" +
                             std::to_string(b1) + " bert 700 L3 one beat;");
    EXPECT_EQ(store.scoresToReview(1).size(), 1u);
    const Registration r = *store.registrationById(a2);
    EXPECT_TRUE(r.toReview);
    EXPECT_FALSE(r.verified);
    EXPECT_EQ(r.levels, 7);
    // The reason for the review is kept where a verdict's text goes, so the verdict that ends the
    // review replaces it.
    EXPECT_EQ(r.verdict, "the ticks keep an even beat");
    EXPECT_EQ(store.bestScores(0, 10).size(), 2u) << "both stay on the list of every score";

    store.setVerdict(a2, true, "");                 // accepted
    store.setVerdict(b1, false, "a script plays");  // rejected
    EXPECT_EQ(waiting(), "");
    // Only the accepted score returns. The rejected one leaves the review list without entering
    // this one, so Bert is still not counted.
    EXPECT_EQ(verifiedList(), "900;1");
    EXPECT_FALSE(store.registrationById(a2)->toReview);
    EXPECT_EQ(store.registrationById(a2)->levels, 7) << "the levels stay known";
    EXPECT_EQ(store.registrationById(b1)->verdict, "a script plays");
    EXPECT_FALSE(store.registrationById(b1)->verified);
}

TEST(SqlDialect, ParametersBooleansAndTypesBecomeEachDatabasesWordsOutsideLiterals) {
    struct Case {
        const char* sql;
        const char* sqlite;
        const char* postgres;
    };
    // A placeholder or TRUE inside quotes stays as it is, a doubled quote does not end the
    // literal, and an unclosed one runs to the end of the text. TRUE counts as a whole word, so
    // TRUEISH and NOT_TRUE are left alone. PostgreSQL's numbers count the replaced marks, so the ?
    // after 'TRUE?' becomes $1. A braced word that is not a known type passes through unchanged.
    const Case cases[] = {
        {"SELECT a FROM t WHERE b = ? AND c > ?", "SELECT a FROM t WHERE b = ? AND c > ?",
         "SELECT a FROM t WHERE b = $1 AND c > $2"},
        {"WHERE x = TRUE OR y = FALSE", "WHERE x = 1 OR y = 0", "WHERE x = TRUE OR y = FALSE"},
        {"WHERE s = 'TRUE?' AND TRUEISH = ? AND NOT_TRUE", "WHERE s = 'TRUE?' AND TRUEISH = ? AND NOT_TRUE",
         "WHERE s = 'TRUE?' AND TRUEISH = $1 AND NOT_TRUE"},
        {"WHERE s = 'it''s ?' AND n = ?", "WHERE s = 'it''s ?' AND n = ?", "WHERE s = 'it''s ?' AND n = $1"},
        {"t(id {serial}, k {key}, n {bigint}, b {boolean}, r {bytes}, x {other})",
         "t(id INTEGER PRIMARY KEY, k INTEGER PRIMARY KEY, n INTEGER, b INTEGER, r BLOB, x {other})",
         "t(id BIGSERIAL PRIMARY KEY, k BIGINT PRIMARY KEY, n BIGINT, b BOOLEAN, r BYTEA, x {other})"},
        {"WHERE s = 'unclosed ?", "WHERE s = 'unclosed ?", "WHERE s = 'unclosed ?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sql::translate(sql::sqliteDialect(), c.sql), c.sqlite);
        EXPECT_EQ(sql::translate(sql::postgresDialect(), c.sql), c.postgres);
    }
}

namespace {

// Gives an empty string when the file cannot be opened.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads until fread returns nothing, so output of any length is gathered in pieces of up to 4096
// bytes. If popen gives no pipe, the result is empty.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pipe) pclose(pipe);
    return out;
}

// A database as the tests reach it outside the store: its schema, described the same for a fresh
// database and one brought up to date, and a way to load a dump into it.
struct RawDatabase {
    std::string address;
    // Reads the database anew at each call, so it can be asked after the store has migrated it.
    std::function<std::string()> schema;
    std::function<void(const std::string& dumpFile)> load;
};

RawDatabase rawSqlite(const std::string& path) {
    // Captures the path by value, because copies of this lambda live on in the returned struct.
    // rows may be null just for SQL that yields no rows, as a dump does, since the callback writes
    // through it.
    auto exec = [path](const std::string& sql, std::string* rows) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        char* error = nullptr;
        // SQLite calls back once per row, through a C function pointer, so the lambda captures
        // nothing and gets rows as its first argument. NULL values become empty lines, and
        // returning 0 lets the query go on.
        const int rc = sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int n, char** values, char**) {
                for (int i = 0; i < n; ++i)
                    *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "") + "\n";
                return 0;
            },
            rows, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // The message was allocated by SQLite and must be freed by it; with no error this is a
        // null pointer, which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    };
    return {path,
            [exec] {
                std::string rows;
                // Compares the stored CREATE statements, so even a difference in their wording
                // between a migrated and a fresh database shows. SQLite's own objects are left
                // out, and the sorting hides the order of creation.
                exec(
                    "SELECT type || ' ' || name || ': ' || COALESCE(sql, '') FROM sqlite_master"
                    " WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name",
                    &rows);
                return rows;
            },
            [exec](const std::string& dump) { exec(fileText(dump), nullptr); }};
}

RawDatabase rawPostgres(const std::string& address) {
    // -A and -t leave bare rows without headings or alignment, so that two outputs can be compared
    // as strings.
    const std::string psql =
        std::string(servertest::PostgresServer::bin) + "/psql -q -At -v ON_ERROR_STOP=1 -d '" + address + "'";
    return {
        address,
        [psql] {
            // Columns, indexes and triggers, each sorted by name or definition, so the order in
            // which migrations added them makes no difference. Internal triggers, such as those
            // PostgreSQL makes for foreign keys, are left out.
            return commandOutput(
                psql +
                " -c \"SELECT table_name, column_name, data_type, COALESCE(column_default, ''), is_nullable"
                " FROM information_schema.columns WHERE table_schema = 'public' ORDER BY 1, 2\""
                " -c \"SELECT indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1\""
                " -c \"SELECT tgname FROM pg_trigger WHERE NOT tgisinternal ORDER BY 1\"");
        },
        [psql](const std::string& dump) {
            ASSERT_EQ(std::system((psql + " -f " + dump + " > /dev/null").c_str()), 0);
        }};
}

}  // namespace

// Databases made by the stores before this one (dumped under fixtures/, at schema version 3):
// opened, they are migrated onward with nothing lost, to the schema a fresh database has.
TEST(Stores, ADatabaseOfTheFormerSchemaIsCarriedForwardWithNothingLost) {
    servertest::TempDir dir;
    servertest::PostgresServer* pg = servertest::PostgresServer::shared();
    // old receives the dump and is then migrated; fresh starts empty and shows the schema to
    // arrive at.
    struct Kind {
        RawDatabase old, fresh;
        std::string dump;
    };
    std::vector<Kind> kinds = {
        {rawSqlite(dir.file("old.db")), rawSqlite(dir.file("fresh.db")), "schema3-sqlite.sql"}};
    if (pg)
        kinds.push_back(
            {rawPostgres(pg->freshDatabase()), rawPostgres(pg->freshDatabase()), "schema3-postgresql.sql"});
    for (Kind& kind : kinds) {
        SCOPED_TRACE(kind.dump);
        // Must come before openStore, which would otherwise create the present schema in the empty
        // database and leave the dump's tables no room.
        kind.old.load(KES_SOURCE_DIR "/tests/server/fixtures/" + kind.dump);
        auto store = sql::openStore(kind.old.address);
        EXPECT_EQ(store->schemaVersion(), static_cast<int>(sql::migrations().size()));
        // The returned store is dropped at once; opening alone builds the schema.
        sql::openStore(kind.fresh.address);
        EXPECT_EQ(kind.old.schema(), kind.fresh.schema());

        const std::optional<User> anna = store->findUser("anna@example.org");
        ASSERT_TRUE(anna);
        EXPECT_EQ(anna->id, 1);
        EXPECT_EQ(anna->email, "Anna@Example.org");
        EXPECT_EQ(anna->passwordHash, "$argon2id$anna");
        // One entry reads like "bert 800 r5 v;", with v for a verified score, and the size of the
        // list comes last.
        auto list = [&](bool verifiedOnly) {
            std::string text;
            for (const auto& e : store->bestScores(0, 10, verifiedOnly))
                text += e.email.substr(0, 4) + " " + std::to_string(e.score) + " r" +
                        std::to_string(e.registrationId) + (e.verified ? " v" : "") + ";";
            return text + std::to_string(store->playerCount(verifiedOnly));
        };
        EXPECT_EQ(list(false), "Anna 900 r2;cleo 900 r6;bert 800 r5 v;3");
        // Anna appears with her 500 here because her 900, registration 2, was replayed to another
        // score. Registration 3 with 5000 is hidden and shows on neither list.
        EXPECT_EQ(list(true), "bert 800 r5 v;Anna 500 r1 v;2");
        EXPECT_EQ(store->placeOf(2), 3);
        EXPECT_EQ(store->scoresOf(1, 10).size(), 2u);

        const std::optional<Registration> hidden = store->registrationById(3);
        ASSERT_TRUE(hidden);
        EXPECT_EQ(hidden->hiddenReason, "game id 7");
        EXPECT_EQ(hidden->checksum, 0xdeadbeefu);
        EXPECT_EQ(hidden->length, 123456u);
        EXPECT_EQ(hidden->system, "Linux x86_64");
        EXPECT_EQ(hidden->machineId, "m-1");
        EXPECT_EQ(hidden->clientAddress, "192.0.2.1");
        // The values differ from one another, so two columns swapped by a migration would be
        // noticed.
        EXPECT_EQ(std::tuple(hidden->score, hidden->gameTime, hidden->totalTime, hidden->speed, hidden->at),
                  std::tuple(5000, 500, 1000, 3, Millis{12000}));
        EXPECT_EQ(store->registrationById(2)->verdict, "replayed to 850");
        EXPECT_EQ(store->registrationCount(), 6);

        EXPECT_EQ(takeLiveCode(*store, "login", "code-live", 50'000), 1);
        EXPECT_FALSE(takeLiveCode(*store, "reset", "code-old", 50'000));
        EXPECT_EQ(store->sessionUser("session-live", 50'000), 3);
        EXPECT_EQ(store->countAttempt("register-address:192.0.2.1", 60'000, 120'000), 3)
            << "the window counts on";

        // And it goes on as a fresh one would: numbered on, with recordings.
        EXPECT_EQ(store->createUser("dora@example.org", "h", 4000), 4);
        // Differs from the migrated address in case alone, so uniqueness without regard to case
        // has to survive the migration too.
        EXPECT_FALSE(store->createUser("ANNA@example.org", "h", 4000));
        // Six registrations came with the dump, so the next is 7. A numbering that restarted at 1
        // would collide with them.
        const std::int64_t next = store->addRegistration(listed(4, 1000, 16'000));
        EXPECT_EQ(next, 7);
        store->keepRecording(next, "d7", "recording");
        EXPECT_EQ(store->registrationWithRecording("d7"), 7);
        EXPECT_EQ(list(false), "dora 1000 r7;Anna 900 r2;cleo 900 r6;bert 800 r5 v;4");
    }
}
