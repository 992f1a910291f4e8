/*
 * Remembers for a limited time which password went with a user's stored hash, keeping a keyed
 * digest in place of the password. A list ordered by last use holds the entries, and a map by user
 * points into it; both change together under one mutex. remember does not check the password, so
 * callers must have verified it first, and holds then answers for the same three values.
 */
#include "server/credential_cache.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

KeyedCredentialCache::KeyedCredentialCache(std::chrono::steady_clock::duration lifetime, std::size_t capacity,
                                           Clock clock)
    : lifetime_(lifetime),
      capacity_(capacity),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
    // libsodium must be started before its guarded memory and key generation are used.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    key_ = static_cast<unsigned char*>(sodium_malloc(crypto_generichash_KEYBYTES));
    if (!key_) throw std::runtime_error("out of memory for the credential cache's key");
    crypto_generichash_keygen(key_);
}

KeyedCredentialCache::~KeyedCredentialCache() { sodium_free(key_); }

KeyedCredentialCache::Digest KeyedCredentialCache::keyed(std::int64_t userId, std::string_view passwordHash,
                                                         std::string_view password) const {
    // Each part behind its length, so that no two different triples read as one.
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_, crypto_generichash_KEYBYTES, sizeof(Digest));
    auto add = [&](const void* bytes, std::size_t n) {
        crypto_generichash_update(&state, static_cast<const unsigned char*>(bytes), n);
    };
    // The lengths keep ab with c (2, 1) apart from a with bc (1, 2).
    const std::uint64_t sizes[] = {passwordHash.size(), password.size()};
    add(&userId, sizeof userId);
    add(sizes, sizeof sizes);
    add(passwordHash.data(), passwordHash.size());
    add(password.data(), password.size());
    Digest out;
    crypto_generichash_final(&state, out.data(), out.size());
    sodium_memzero(&state, sizeof state);
    return out;
}

bool KeyedCredentialCache::holds(std::int64_t userId, std::string_view passwordHash,
                                 std::string_view password) {
    // Hashing happens before the lock is taken, so it does not hold up other threads.
    const Digest digest = keyed(userId, passwordHash, password);
    std::lock_guard lock(mutex_);
    auto it = byUser_.find(userId);
    if (it == byUser_.end()) return false;
    if (it->second->expires <= clock_()) {
        // The list entry goes first, because its position is read from the map entry.
        used_.erase(it->second);
        byUser_.erase(it);
        return false;
    }
    // A wrong password leaves the entry in place. The comparison takes the same time wherever the
    // digests differ.
    if (sodium_memcmp(it->second->digest.data(), digest.data(), digest.size()) != 0) return false;
    // Splicing moves the node without invalidating the map's iterator. Use does not lengthen the
    // lifetime.
    used_.splice(used_.begin(), used_, it->second);
    return true;
}

void KeyedCredentialCache::remember(std::int64_t userId, std::string_view passwordHash,
                                    std::string_view password) {
    // With no capacity, the eviction below would read the back of an empty list.
    if (capacity_ == 0) return;
    const Digest digest = keyed(userId, passwordHash, password);
    std::lock_guard lock(mutex_);
    const auto expires = clock_() + lifetime_;
    if (auto it = byUser_.find(userId); it != byUser_.end()) {
        *it->second = {userId, digest, expires};
        used_.splice(used_.begin(), used_, it->second);
        return;
    }
    if (used_.size() >= capacity_) {
        // The least recently used entry makes room; its user id is read before the entry is
        // removed.
        byUser_.erase(used_.back().userId);
        used_.pop_back();
    }
    used_.push_front({userId, digest, expires});
    byUser_[userId] = used_.begin();
}

void KeyedCredentialCache::forget(std::int64_t userId) {
    std::lock_guard lock(mutex_);
    if (auto it = byUser_.find(userId); it != byUser_.end()) {
        used_.erase(it->second);
        byUser_.erase(it);
    }
}

}  // namespace server
