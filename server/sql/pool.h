// Idle connections kept for the next request: one per request thread at most, opened when none
// is idle, and given up once the database dropped it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace server::sql {

template <class Connection>
class Pool {
public:
    using Open = std::function<std::unique_ptr<Connection>()>;

    // `oneWriter`: leases for writing wait for one another.
    Pool(Open open, bool oneWriter) : open_(std::move(open)), oneWriter_(oneWriter) {}

    class Lease {
    public:
        static constexpr bool write = true;

        explicit Lease(Pool& pool, bool writes = false) : pool_(pool) {
            if (writes && pool_.oneWriter_) writing_ = std::unique_lock(pool_.writeMutex_);
            {
                std::lock_guard lock(pool_.mutex_);
                if (!pool_.idle_.empty()) {
                    c_ = std::move(pool_.idle_.back());
                    pool_.idle_.pop_back();
                }
            }
            if (!c_) c_ = pool_.open_();
        }
        ~Lease() {
            // A failed transaction was rolled back by its owner; only a lost connection goes.
            if (!c_->usable()) return;
            std::lock_guard lock(pool_.mutex_);
            pool_.idle_.push_back(std::move(c_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *c_; }

    private:
        Pool& pool_;
        std::unique_lock<std::mutex> writing_;
        std::unique_ptr<Connection> c_;
    };

private:
    Open open_;
    bool oneWriter_;
    std::mutex mutex_;       // the idle list
    std::mutex writeMutex_;  // one writer at a time, where the database wants it
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace server::sql
