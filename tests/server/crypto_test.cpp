// Password hashes: libargon2's over kept buffers and libsodium's reading each other's, bad hashes,
// many checks at once. The verified-credential cache: what it matches, how long and how many it
// keeps, what it forgets.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <cstring>
#include <regex>
#include <thread>

#include "server/argon2_hasher.h"
#include "server/credential_cache.h"
#include "server/sodium_crypto.h"

using namespace server;
using namespace std::chrono_literals;

namespace {

// Makes a hash with libsodium alone, so that the code under test is compared with something it did
// not produce. The memory is given in KiB, as the server's classes take it, and libsodium wants
// bytes, hence the factor 1024. The buffer size includes the closing zero, so it can be returned
// as a string.
std::string sodiumHash(const char* password, std::uint64_t ops, std::size_t memoryKiB, int algorithm) {
    char out[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str_alg(out, password, std::strlen(password), ops, memoryKiB * 1024, algorithm),
              0);
    return out;
}

bool sodiumVerifies(const std::string& hash, const char* password) {
    return crypto_pwhash_str_verify(hash.c_str(), password, std::strlen(password)) == 0;
}

// At the server's cost, once, and at a low one.
TEST(PasswordHashes, LibargonAndLibsodiumReadEachOthersHashes) {
    // sodium_init gives 0 the first time and 1 when the library is already set up; only a negative
    // result is a failure.
    ASSERT_GE(sodium_init(), 0);
    for (auto [ops, memoryKiB] : {std::pair(2u, 65536u), std::pair(1u, 64u)}) {
        SCOPED_TRACE(memoryKiB);
        SodiumCrypto crypto(ops, memoryKiB);
        const Argon2Hasher hasher(ops, memoryKiB);
        const std::string ours = crypto.hashPassword("password1");
        // Both lengths follow from unpadded base64 at six bits a character: a 16-byte salt is 128
        // bits and needs 22 characters, a 32-byte hash is 256 bits and needs 43.
        EXPECT_TRUE(std::regex_match(
            ours, std::regex("\\$argon2id\\$v=19\\$m=" + std::to_string(memoryKiB) +
                             ",t=" + std::to_string(ops) + ",p=1\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}")))
            << ours;
        EXPECT_NE(crypto.hashPassword("password1"), ours) << "a salt of its own";
        EXPECT_TRUE(sodiumVerifies(ours, "password1"));
        EXPECT_FALSE(sodiumVerifies(ours, "password2"));
        const std::string before = sodiumHash("password1", ops, memoryKiB, crypto_pwhash_ALG_ARGON2ID13);
        EXPECT_EQ(hasher.verify(before, "password1"), true) << "read here, not passed on";
        EXPECT_EQ(hasher.verify(before, "password2"), false);
        EXPECT_TRUE(crypto.verifyPassword(before, "password1"));
    }
    // An Argon2i hash is not this hasher's form; the crypto checks it through libsodium.
    const std::string argon2i = sodiumHash("password1", 3, 64, crypto_pwhash_ALG_ARGON2I13);
    EXPECT_FALSE(Argon2Hasher(1, 64).verify(argon2i, "password1"));
    // The Argon2i hash above was made with three passes and this crypto is set to one. The cost of
    // a check comes from the hash string, so the two need not agree.
    SodiumCrypto crypto(1, 64);
    EXPECT_TRUE(crypto.verifyPassword(argon2i, "password1"));
    EXPECT_FALSE(crypto.verifyPassword(argon2i, "password2"));
}

TEST(PasswordHashes, ADamagedHashMatchesNoPassword) {
    SodiumCrypto crypto(1, 64);
    const std::string good = crypto.hashPassword("password1");
    std::string flipped = good;
    // The last of the 43 characters carries only four bits of the hash, 43 * 6 being 258 for 256,
    // so the one before it is changed, where every bit counts. Choosing between A and B makes sure
    // that the character really differs.
    flipped[flipped.size() - 2] = flipped[flipped.size() - 2] == 'A' ? 'B' : 'A';
    // Some rows cannot be parsed at all; others, such as m=65, are well formed but describe a
    // different computation, so its result cannot match. The memory of 99999999999 does not fit in
    // 32 bits, and 200 characters are more than the 128 bytes of a libsodium hash string.
    const std::string cases[] = {
        "",
        "$argon2id$",
        good.substr(0, good.size() - 1),
        good + "A",
        flipped,
        std::regex_replace(good, std::regex("m=64"), "m=65"),
        std::regex_replace(good, std::regex("v=19"), "v=16"),
        std::regex_replace(good, std::regex("m=64"), "m=99999999999"),
        std::regex_replace(good, std::regex("t=1"), "t=0"),
        std::regex_replace(good, std::regex(",p=1"), ""),
        std::string(200, 'x'),
    };
    for (const std::string& hash : cases) EXPECT_FALSE(crypto.verifyPassword(hash, "password1")) << hash;
    // The undamaged hash still matches after all the refusals, so a bad one leaves nothing behind
    // that spoils the next check.
    EXPECT_TRUE(crypto.verifyPassword(good, "password1"));
}

// The kept buffers go from check to check and thread to thread: each check still sees only its own.
TEST(PasswordHashes, ManyChecksAtOnceEachGetTheirOwnAnswer) {
    SodiumCrypto crypto(1, 256);
    // Two different hashes, so that a check which picked up another thread's work would give a
    // wrong answer and be counted.
    const std::string hashes[] = {crypto.hashPassword("password1"), crypto.hashPassword("password2")};
    std::atomic<int> wrongAnswers = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Even threads start with the first hash and odd ones with the second, and each thread
            // changes over every round: thread 3 in round 0 takes (3 + 0) % 2 = 1. Each round
            // makes one check that must match and one that must not, 160 in all.
            for (int i = 0; i < 10; ++i) {
                const int which = (t + i) % 2;
                if (!crypto.verifyPassword(hashes[which], which ? "password2" : "password1")) ++wrongAnswers;
                if (crypto.verifyPassword(hashes[which], which ? "password1" : "password2")) ++wrongAnswers;
            }
        });
    // The threads use the crypto and the counter by reference, so they have to end before the
    // count is read and before either goes out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrongAnswers, 0);
}

// Time that moves only when a test adds to it. The function from clock() keeps a pointer to this
// object, which therefore must stay in place and outlive the cache that uses it.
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
    // Each refused row differs from the remembered entry in the account, the hash or the password.
    // In the row with "h1p" the hash and password joined together are the same text as the
    // original pair, so a key built by plain joining would wrongly match.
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
    // Forgetting needs only the account, so a caller can do it without knowing the old hash or
    // password.
    cache.forget(1);
    EXPECT_FALSE(cache.holds(1, "$argon2id$h1", "password1")) << "forgotten when the password changes";
}

TEST(CredentialCache, AnEntryLastsItsLifetimeFromItsCheck) {
    FakeClock time;
    KeyedCredentialCache cache(15min, 10, time.clock());
    cache.remember(1, "h", "password1");
    // One nanosecond short of the lifetime the entry is still held; at exactly 15 minutes, two
    // lines on, it is gone.
    time.now += 15min - 1ns;
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    time.now += 1ns;
    EXPECT_FALSE(cache.holds(1, "h", "password1")) << "a hit does not lengthen it";
    cache.remember(1, "h", "password1");
    // Ten minutes after the second check, but 25 after the first, so only a lifetime counted anew
    // can still hold it.
    time.now += 10min;
    EXPECT_TRUE(cache.holds(1, "h", "password1")) << "a new check starts it again";
}

TEST(CredentialCache, TheLeastRecentlyUsedGoesAtCapacity) {
    KeyedCredentialCache cache(15min, 2);
    cache.remember(1, "h", "password1");
    cache.remember(2, "h", "password2");
    // This hit counts as a use. It leaves account 2 as the one unused for longest, so account 2
    // has to go when account 3 comes in.
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    cache.remember(3, "h", "password3");
    EXPECT_TRUE(cache.holds(1, "h", "password1"));
    EXPECT_FALSE(cache.holds(2, "h", "password2"));
    EXPECT_TRUE(cache.holds(3, "h", "password3"));
    // The cache is full here, yet account 3 must stay: a new entry for an account already present
    // takes its old place and pushes nobody out.
    cache.remember(1, "h2", "password9");  // one entry an account, the latest
    EXPECT_FALSE(cache.holds(1, "h", "password1"));
    EXPECT_TRUE(cache.holds(1, "h2", "password9"));
    EXPECT_TRUE(cache.holds(3, "h", "password3"));
}

}  // namespace
