// The verified-credential cache: what it matches, how long and how many it keeps, what it forgets.
#include <gtest/gtest.h>

#include "server/credential_cache.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    KeyedCredentialCache::Clock clock() {
        return [this] { return now; };
    }
};

TEST(CredentialCache, HoldsOnlyTheSameAccountHashAndPassword) {
    KeyedCredentialCache cache;
    cache.remember(1, "$argon2id$h1", "password1");
    struct Case {
        std::int64_t user;
        const char* hash;
        const char* password;
        bool held;
    };
    const Case cases[] = {
        {1, "$argon2id$h1", "password1", true},  {1, "$argon2id$h1", "password2", false},
        {1, "$argon2id$h1", "Password1", false}, {2, "$argon2id$h1", "password1", false},
        {1, "$argon2id$h2", "password1", false},  // changed through another instance
        {1, "$argon2id$h1p", "assword1", false},  // the same bytes split elsewhere
        {1, "$argon2id$h1", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.holds(c.user, c.hash, c.password), c.held)
            << c.user << " " << c.hash << " " << c.password;
    cache.forget(1);
    EXPECT_FALSE(cache.holds(1, "$argon2id$h1", "password1")) << "forgotten when the password changes";
}

TEST(CredentialCache, AnEntryLastsItsLifetimeFromItsCheck) {
    FakeClock time;
    KeyedCredentialCache cache(15min, 10, time.clock());
    cache.remember(1, "h", "password1");
    time.now += 15min - 1ns;
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    time.now += 1ns;
    EXPECT_FALSE(cache.holds(1, "h", "password1")) << "a hit does not lengthen it";
    cache.remember(1, "h", "password1");
    time.now += 10min;
    EXPECT_TRUE(cache.holds(1, "h", "password1")) << "a new check starts it again";
}

TEST(CredentialCache, TheLeastRecentlyUsedGoesAtCapacity) {
    KeyedCredentialCache cache(15min, 2);
    cache.remember(1, "h", "password1");
    cache.remember(2, "h", "password2");
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    cache.remember(3, "h", "password3");
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    EXPECT_FALSE(cache.holds(2, "h", "password2"));
    EXPECT_TRUE(cache.holds(3, "h", "password3"));
    cache.remember(1, "h2", "password9");  // one entry an account, the latest
    EXPECT_FALSE(cache.holds(1, "h", "password1"));
    EXPECT_TRUE(cache.holds(1, "h2", "password9"));
    EXPECT_TRUE(cache.holds(3, "h", "password3"));
}

}  // namespace
