// The secrets the server makes and checks: password hashes, random codes, digests of codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// Called from any request thread at once.
class Crypto {
public:
    virtual ~Crypto() = default;
    // A salted, slow hash of the password as one self-describing text; empty when it could not
    // be computed (out of memory).
    virtual std::string hashPassword(std::string_view password) = 0;
    // Whether `password` is the one `hash` was made from; false for a damaged hash.
    virtual bool verifyPassword(std::string_view hash, std::string_view password) = 0;
    // 128 random bits as 32 lower-case hexadecimal digits: codes, session cookies.
    virtual std::string randomCode() = 0;
    // A digest of a code, as stored in place of the code.
    virtual std::string digest(std::string_view code) = 0;
};

// Credentials that passed the slow check lately, so that a player registering again with the same
// password skips it. Holds no password and nothing that outlives the process. Called from any
// request thread at once.
class CredentialCache {
public:
    virtual ~CredentialCache() = default;
    // Whether this account's password, under the hash the store keeps for it now, passed lately.
    virtual bool holds(std::int64_t userId, std::string_view passwordHash, std::string_view password) = 0;
    // After a check that passed.
    virtual void remember(std::int64_t userId, std::string_view passwordHash, std::string_view password) = 0;
    // When the account's password changes.
    virtual void forget(std::int64_t userId) = 0;
};

}  // namespace server
