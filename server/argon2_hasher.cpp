/*
 * Makes and checks password hashes in their text form. A new hash fills an Encoded with cost and
 * random salt, runs derive and is written out by encode; a check goes the other way, from decode
 * through derive to a comparison. Both reach libargon2 only through derive, which plugs in
 * takeBuffer and giveBack as its memory callbacks. The pool behind those two is the only state
 * that calls share, and a mutex guards it.
 */
#include "server/argon2_hasher.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace server {

namespace {

// The salt size holds for new hashes only; decode takes any salt that fits the 64 bytes of
// Encoded. The hash size is fixed for both.
constexpr std::size_t saltBytes = 16, hashBytes = 32;

// The buffers no check is using, by their size (one size for each cost in use).
std::mutex freeBuffersMutex;
std::map<std::size_t, std::vector<std::uint8_t*>> freeBuffers;

// libargon2's allocation callback: the result is one of its status codes and the buffer goes out
// through `memory`. A cost of 65536 KiB with one lane asks for 67108864 bytes, and only a buffer
// kept under exactly that size is reused.
int takeBuffer(std::uint8_t** memory, std::size_t bytes) {
    {
        // Held for the lookup only, so a thread that has to map new memory does not keep the
        // others waiting.
        std::lock_guard lock(freeBuffersMutex);
        if (auto it = freeBuffers.find(bytes); it != freeBuffers.end() && !it->second.empty()) {
            *memory = it->second.back();
            it->second.pop_back();
            return ARGON2_OK;
        }
    }
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
    // Fewer pages to fault in and to miss in the TLB; never in a core dump.
    madvise(p, bytes, MADV_HUGEPAGE);
    // Both madvise results are ignored: if the kernel declines, the buffer still works.
    madvise(p, bytes, MADV_DONTDUMP);
    *memory = static_cast<std::uint8_t*>(p);
    return ARGON2_OK;
}

// `bytes` must be the size the buffer was taken with, since it decides which later checks receive
// it.
void giveBack(std::uint8_t* memory, std::size_t bytes) {
    std::lock_guard lock(freeBuffersMutex);
    freeBuffers[bytes].push_back(memory);
}

struct Encoded {
    std::uint32_t memoryKiB = 0, ops = 0, lanes = 0;
    std::uint8_t salt[64] = {};
    std::size_t saltLength = 0;
    std::uint8_t hash[hashBytes] = {};
};

// Reads `prefix` and then a decimal into `value`.
bool field(std::string_view& text, std::string_view prefix, std::uint32_t& value) {
    // On success the text is left just after the number: "$m=65536,t=2" with prefix "$m=" gives
    // 65536 and leaves ",t=2". No digits, a sign or a value above 4294967295 fails.
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool base64(std::string_view text, std::uint8_t* out, std::size_t capacity, std::size_t& length) {
    const char* end = nullptr;
    // With an end pointer given, libsodium stops at the first foreign character and still
    // succeeds, so the text counts only if the end was reached. Output beyond `capacity` fails
    // too.
    return sodium_base642bin(out, capacity, text.data(), text.size(), nullptr, &length, &end,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING) == 0 &&
           end == text.data() + text.size();
}

std::optional<Encoded> decode(std::string_view text) {
    Encoded e;
    std::uint32_t version = 0;
    // The checks run left to right and each field consumes its part, so their order is the order
    // of the format. The 9 is the length of "$argon2id".
    if (!text.starts_with("$argon2id") || (text.remove_prefix(9), !field(text, "$v=", version)) ||
        version != ARGON2_VERSION_13 || !field(text, "$m=", e.memoryKiB) || !field(text, ",t=", e.ops) ||
        !field(text, ",p=", e.lanes) || !text.starts_with('$'))
        return std::nullopt;
    text.remove_prefix(1);
    const std::size_t mark = text.find('$');
    std::size_t hashLength = 0;
    // The npos test must come first, because mark + 1 would wrap to 0. A shorter hash would fit
    // the buffer, so its length is compared as well.
    if (mark == std::string_view::npos ||
        !base64(text.substr(0, mark), e.salt, sizeof e.salt, e.saltLength) ||
        !base64(text.substr(mark + 1), e.hash, sizeof e.hash, hashLength) || hashLength != hashBytes)
        return std::nullopt;
    return e;
}

std::string encode(const Encoded& e) {
    auto b64 = [](const std::uint8_t* bytes, std::size_t n) {
        std::string out(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
        sodium_bin2base64(out.data(), out.size(), bytes, n, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
        // The length macro counts a closing zero, which is cut off here: 16 bytes of salt become
        // 22 characters, 32 of hash 43.
        out.resize(std::strlen(out.c_str()));
        return out;
    };
    // The 19 is ARGON2_VERSION_13 (0x13) in decimal, the version decode insists on.
    return "$argon2id$v=19$m=" + std::to_string(e.memoryKiB) + ",t=" + std::to_string(e.ops) +
           ",p=" + std::to_string(e.lanes) + "$" + b64(e.salt, e.saltLength) + "$" + b64(e.hash, hashBytes);
}

// The Argon2id of the password under the encoding's cost and salt into `out`.
bool derive(const Encoded& e, std::string_view password, std::uint8_t* out) {
    argon2_context c{};
    c.out = out;
    c.outlen = hashBytes;
    // The API takes non-const pointers, but with the default flags it does not wipe the password,
    // so the caller's text stays untouched.
    c.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    c.pwdlen = static_cast<std::uint32_t>(password.size());
    c.salt = const_cast<std::uint8_t*>(e.salt);
    c.saltlen = static_cast<std::uint32_t>(e.saltLength);
    c.t_cost = e.ops;
    c.m_cost = e.memoryKiB;
    c.lanes = e.lanes;
    c.threads = 1;  // the request threads are the parallelism
    c.version = ARGON2_VERSION_13;
    c.allocate_cbk = takeBuffer;
    c.free_cbk = giveBack;
    c.flags = ARGON2_DEFAULT_FLAGS;
    // The length is tested before the library runs, as pwdlen above would have cut a longer one to
    // 32 bits.
    return password.size() <= UINT32_MAX && argon2_ctx(&c, Argon2_id) == ARGON2_OK;
}

}  // namespace

Argon2Hasher::Argon2Hasher(std::uint32_t ops, std::uint32_t memoryKiB) : ops_(ops), memoryKiB_(memoryKiB) {}

std::string Argon2Hasher::hash(std::string_view password) const {
    Encoded e;
    e.memoryKiB = memoryKiB_;
    e.ops = ops_;
    e.lanes = 1;
    e.saltLength = saltBytes;
    randombytes_buf(e.salt, saltBytes);
    if (!derive(e, password, e.hash)) return {};
    return encode(e);
}

std::optional<bool> Argon2Hasher::verify(std::string_view encoded, std::string_view password) const {
    const std::optional<Encoded> e = decode(encoded);
    if (!e) return std::nullopt;
    std::uint8_t out[hashBytes];
    // A derivation that fails counts as no match; nullopt is kept for text that decode refuses.
    if (!derive(*e, password, out)) return false;
    // Compares in constant time, so the timing does not tell how many leading bytes agree.
    const bool same = sodium_memcmp(out, e->hash, hashBytes) == 0;
    sodium_memzero(out, sizeof out);
    return same;
}

}  // namespace server
