// Crypto over libsodium: Argon2id password hashes, random codes, BLAKE2b digests.
#pragma once

#include <cstdint>

#include "server/argon2_hasher.h"
#include "server/core/crypto.h"

namespace server {

class SodiumCrypto : public Crypto {
public:
    // Throws std::runtime_error when libsodium cannot start. `ops` and `memoryKiB` set the cost of
    // new hashes; checking an old hash uses the cost written in it.
    SodiumCrypto(std::uint64_t ops, std::uint64_t memoryKiB);

    std::string hashPassword(std::string_view password) override;
    bool verifyPassword(std::string_view hash, std::string_view password) override;
    std::string randomCode() override;
    std::string digest(std::string_view code) override;

private:
    Argon2Hasher hasher_;  // new hashes, and checks of the form it writes
};

}  // namespace server
