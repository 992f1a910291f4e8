// The SQLite store: migrations, one-time codes and rate windows under concurrency, durability of
// what it has taken.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "server/sqlite_store.h"
#include "store_kinds.h"

using namespace server;

namespace {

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
    void SetUp() override {
        made = servertest::makeStore(GetParam(), dir);
        if (!made) GTEST_SKIP() << "PostgreSQL is not installed";
    }
    servertest::TempDir dir;
    std::unique_ptr<Store> made;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::ValuesIn(servertest::storeKinds), servertest::kindName);

TEST(SqliteStore, ReopeningKeepsEverythingAndRefusesANewerSchemaOrAnotherFile) {
    servertest::TempDir dir;
    const std::string path = dir.file("s.db");
    {
        SqliteStore store(path);
        auto id = store.createUser("anna@example.org", "hash", 1);
        ASSERT_TRUE(id);
        store.addRegistration(listed(*id, 10, 2));
    }
    {
        SqliteStore store(path);
        EXPECT_EQ(store.playerCount(), 1);
        EXPECT_EQ(store.findUser("ANNA@EXAMPLE.ORG")->email, "anna@example.org");
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(SqliteStore{path}, StoreError);

    std::ofstream(dir.file("text.db")) << "not a database, just some text that is long enough to be read";
    EXPECT_THROW(SqliteStore{dir.file("text.db")}, StoreError);
    EXPECT_THROW(SqliteStore{dir.file("missing/folder/s.db")}, StoreError);
}

TEST_P(StoreTest, ACodeIsTakenOnceEvenByManyThreadsAndNeverAfterItExpires) {
    Store& store = *made;
    store.putCode("login", "d1", 7, 1000);
    std::atomic<int> winners = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&] {
            if (store.takeCode("login", "d1", 500)) ++winners;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners, 1);

    store.putCode("reset", "d2", 7, 1000);
    EXPECT_FALSE(store.takeCode("login", "d2", 500)) << "a code serves its own purpose only";
    EXPECT_FALSE(store.takeCode("reset", "d2", 1000)) << "expired at its time";
    EXPECT_FALSE(store.takeCode("reset", "d2", 500)) << "and gone";
}

TEST_P(StoreTest, RateWindowsCountEveryAttemptOnceAcrossThreads) {
    Store& store = *made;
    std::atomic<int> allowed = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            for (int j = 0; j < 25; ++j)
                if (store.allowAttempt("k", 60'500, 60'000, 50)) ++allowed;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(allowed, 50);
    EXPECT_TRUE(store.allowAttempt("k", 120'000, 60'000, 50)) << "the next window starts afresh";
    EXPECT_TRUE(store.allowAttempt("other", 60'500, 60'000, 1));
    store.purgeExpired(200'000);
    EXPECT_TRUE(store.allowAttempt("k", 120'000, 60'000, 1)) << "purged windows count from zero";
}

TEST_P(StoreTest, ConcurrentRegistrationsAreAllKeptAndTheListStaysOnePerPlayer) {
    Store& store = *made;
    std::vector<std::int64_t> users;
    for (int i = 0; i < 8; ++i)
        users.push_back(*store.createUser("p" + std::to_string(i) + "@example.org", "h", 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int j = 0; j < 40; ++j) store.addRegistration(listed(users[(t + j) % 8], t * 100 + j, j));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(store.registrationCount(), 320);
    auto list = store.bestScores(0, 100);
    ASSERT_EQ(list.size(), 8u);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].score, list[i].score);
    EXPECT_EQ(list[0].score, 739);
    Registration hidden = listed(users[0], 100000, 1);
    hidden.hiddenReason = "tampered";
    store.addRegistration(hidden);
    EXPECT_EQ(store.bestScores(0, 1)[0].score, 739) << "a hidden score never reaches the list";
}

TEST_P(StoreTest, SessionsEndAtTheirTimeOrWhenDropped) {
    Store& store = *made;
    store.putSession("s1", 3, 100);
    EXPECT_EQ(store.sessionUser("s1", 99), 3);
    EXPECT_FALSE(store.sessionUser("s1", 100));
    store.putSession("s2", 4, 100);
    store.dropSession("s2");
    EXPECT_FALSE(store.sessionUser("s2", 1));
}
