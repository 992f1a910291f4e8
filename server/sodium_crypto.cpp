// libsodium behind the server's crypto.
#include "server/sodium_crypto.h"

#include <sodium.h>

#include <algorithm>
#include <future>
#include <string>

namespace server {

namespace {

// Hashes and checks passwords on a fixed set of threads, and makes codes and digests in the
// calling thread. A password call hands its work to onPool, which queues it, wakes a thread and
// blocks until the work is done, so the lambdas may refer to the caller's locals. The queue, the
// running count and the stop flag are shared under one mutex, which is not held while a job runs.
std::string hex(const unsigned char* bytes, std::size_t n) {
    // sodium_bin2hex also writes a terminating zero; the extra character makes room for it and is
    // then removed.
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

}  // namespace

SodiumCrypto::SodiumCrypto(std::uint64_t ops, std::uint64_t memoryKiB, int threads, int queue)
    : hasher_(static_cast<std::uint32_t>(ops), static_cast<std::uint32_t>(memoryKiB)),
      queueLimit_(static_cast<std::size_t>(queue)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    // A hash holds one core and its memory for its whole time: more threads than cores only
    // make every check slower.
    const int count =
        threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                    // Woken with nothing queued means stopping. Jobs still queued at that point
                    // are done first, so no caller is left waiting.
                    if (queue_.empty()) return;
                    job = std::move(queue_.front());
                    queue_.pop_front();
                    ++running_;
                }
                job();
                std::lock_guard lock(mutex_);
                --running_;
            }
        });
}

SodiumCrypto::~SodiumCrypto() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The threads use the mutex and the queue, so they must have ended before the members are
    // destroyed.
    for (auto& t : threads_) t.join();
}

void SodiumCrypto::onPool(std::function<void()> job) {
    // The packaged task carries an exception thrown by the job over to the caller, where get()
    // throws it again, instead of letting it end the hash thread.
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(mutex_);
        // Running checks hold a thread each; the queue bounds the ones waiting beyond them.
        if (queue_.size() + running_ >= threads_.size() + queueLimit_) throw HashingBusy();
        // The queue holds only a reference to the local task, so this call must wait for the job
        // before it returns.
        queue_.emplace_back([&task] { task(); });
    }
    wake_.notify_one();
    done.get();
}

std::string SodiumCrypto::hashPassword(std::string_view password) {
    std::string result;
    onPool([&] { result = hasher_.hash(password); });
    return result;
}

bool SodiumCrypto::verifyPassword(std::string_view hash, std::string_view password) {
    // Leaves room for the terminating zero in the buffer below.
    if (hash.size() >= crypto_pwhash_STRBYTES) return false;
    bool same = false;
    onPool([&] {
        // No value means the hasher gave no verdict on this hash, and libsodium's own check
        // decides.
        if (const std::optional<bool> checked = hasher_.verify(hash, password)) {
            same = *checked;
            return;
        }
        // The view need not end in a zero, which crypto_pwhash_str_verify needs; the zeroed buffer
        // supplies it.
        char text[crypto_pwhash_STRBYTES] = {};
        hash.copy(text, hash.size());
        same = crypto_pwhash_str_verify(text, password.data(), password.size()) == 0;
    });
    return same;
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
