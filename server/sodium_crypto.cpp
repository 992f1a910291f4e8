// libsodium behind the server's crypto.
#include "server/sodium_crypto.h"

#include <sodium.h>

#include <stdexcept>
#include <string>

namespace server {

namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

SodiumCrypto::SodiumCrypto(std::uint64_t ops, std::uint64_t memoryKiB)
    : hasher_(static_cast<std::uint32_t>(ops), static_cast<std::uint32_t>(memoryKiB)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
}

std::string SodiumCrypto::hashPassword(std::string_view password) { return hasher_.hash(password); }

bool SodiumCrypto::verifyPassword(std::string_view hash, std::string_view password) {
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    if (const std::optional<bool> checked = hasher_.verify(hash, password)) return *checked;
    char text[crypto_pwhash_STRBYTES] = {};
    hash.copy(text, hash.size());
    return crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
}

std::string SodiumCrypto::randomCode() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

std::string SodiumCrypto::digest(std::string_view code) {
    // Codes are 128 random bits: a plain digest keeps a stolen database from yielding them.
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(code.data()), code.size(),
                       nullptr, 0);
    return hex(out, sizeof out);
}

}  // namespace server
