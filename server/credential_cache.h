// The verified-credential cache: a keyed BLAKE2b of each account's last passing credential, in
// this process's memory only, for a while.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

#include "server/core/crypto.h"

namespace server {

// Why it is safe to skip the slow check on a match:
// - an entry is BLAKE2b keyed with 32 random bytes made when the cache is (libsodium's
//   randombytes), over the account, the stored hash and the password; the key stays in this
//   process's memory, locked from swap where the system lets it, and is wiped when the cache goes,
//   so an entry seen without it (a core dump, a look at the heap) tells nothing about the password
//   and cannot be checked against guesses offline;
// - nothing is written anywhere: a restart forgets every entry, and each instance keeps its own;
// - only a credential that passed the full check is remembered, so a wrong password always
//   takes the full check, behind the same rate limits;
// - the stored hash is in the entry, so a password changed through any instance misses here at
//   once; `forget` drops the entry of a password changed through this one;
// - entries last `lifetime` from their check and the least recently used goes when `capacity` is
//   reached, so memory stays bounded.
class KeyedCredentialCache : public CredentialCache {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::minutes defaultLifetime{15};
    static constexpr std::size_t defaultCapacity = 65536;

    // Throws std::runtime_error when libsodium cannot start.
    explicit KeyedCredentialCache(std::chrono::steady_clock::duration lifetime = defaultLifetime,
                                  std::size_t capacity = defaultCapacity, Clock clock = nullptr);
    ~KeyedCredentialCache() override;
    KeyedCredentialCache(const KeyedCredentialCache&) = delete;
    KeyedCredentialCache& operator=(const KeyedCredentialCache&) = delete;

    bool holds(std::int64_t userId, std::string_view passwordHash, std::string_view password) override;
    void remember(std::int64_t userId, std::string_view passwordHash, std::string_view password) override;
    void forget(std::int64_t userId) override;

private:
    using Digest = std::array<unsigned char, 32>;
    struct Entry {
        std::int64_t userId;
        Digest digest;
        std::chrono::steady_clock::time_point expires;
    };
    Digest keyed(std::int64_t userId, std::string_view passwordHash, std::string_view password) const;

    const std::chrono::steady_clock::duration lifetime_;
    const std::size_t capacity_;
    const Clock clock_;
    unsigned char* key_;  // libsodium's guarded allocation
    std::mutex mutex_;
    std::list<Entry> used_;  // the most recently used first
    std::unordered_map<std::int64_t, std::list<Entry>::iterator> byUser_;
};

}  // namespace server
