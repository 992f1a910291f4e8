// Argon2id password hashes through libargon2's context API, whose working memory comes from
// buffers this process keeps and hands from one check to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// A check in a fresh mapping of its whole working memory (64 MiB at the server's cost) faults
// every page of it in, and unmapping it stops every thread of the process while the mappings
// change: in one process of many hashing threads those faults and unmaps go one at a time. Here
// a check takes a buffer that an earlier one left and gives it back when done, so after the
// first checks nothing is mapped, faulted or unmapped: each check costs what it costs in a
// process of its own. libargon2 wipes a buffer before it is given back. The buffers kept are as
// many as checks ever ran at once, each as large as the largest of them.
//
// The hashes are the standard encoded form, as libsodium's crypto_pwhash_str writes them
// ($argon2id$v=19$m=...,t=...,p=...$salt$hash, 16 bytes of salt, 32 of hash), so either reads
// what the other wrote.
class Argon2Hasher {
public:
    // The cost of new hashes; a check uses the cost written in its hash.
    Argon2Hasher(std::uint32_t ops, std::uint32_t memoryKiB);

    // A new salted hash; empty when it could not be made (out of memory).
    std::string hash(std::string_view password) const;
    // Whether the password is the hash's; nullopt for a hash not in the form above (an Argon2i
    // one, another version), which the caller checks otherwise.
    std::optional<bool> verify(std::string_view encoded, std::string_view password) const;

private:
    std::uint32_t ops_, memoryKiB_;
};

}  // namespace server
