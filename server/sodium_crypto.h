// Crypto over libsodium: Argon2id password hashes on a pool of their own, random codes, BLAKE2b
// digests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/argon2_hasher.h"
#include "server/core/crypto.h"

namespace server {

// Thrown by a password hash or check when every hash thread is taken and the queue is full; the
// front end answers it 503 with Retry-After, nothing is stored.
struct HashingBusy : std::runtime_error {
    HashingBusy() : std::runtime_error("every password hash thread is taken") {}
};

class SodiumCrypto : public Crypto {
public:
    // Throws std::runtime_error when libsodium cannot start. `ops` and `memoryKiB` set the cost of
    // new hashes; checking an old hash uses the cost written in it. Hashes and checks run on
    // `threads` threads (0: one per core), with at most `queue` more waiting for one.
    SodiumCrypto(std::uint64_t ops, std::uint64_t memoryKiB, int threads = 0, int queue = 64);
    ~SodiumCrypto() override;

    std::string hashPassword(std::string_view password) override;
    bool verifyPassword(std::string_view hash, std::string_view password) override;
    std::string randomCode() override;
    std::string digest(std::string_view code) override;

    // Callers that may wait on a hash at once: the threads and the queue.
    int capacity() const { return static_cast<int>(threads_.size()) + static_cast<int>(queueLimit_); }

private:
    Argon2Hasher hasher_;  // new hashes, and checks of the form it writes
    // Runs `job` on a hash thread and waits for it; throws HashingBusy when the queue is full.
    void onPool(std::function<void()> job);

    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
