// The worker thread of a score registration.
#include "online/registration_attempt.h"

#include "online/score_registration.h"

namespace online {

// Runs one registration at a time on a worker that works on sent_, a private copy of the record.
// The main thread starts it, polls takeOutcome, or cancels. Every path joins the old worker before
// sent_ is read or overwritten, so the copy needs no lock. done_ and cancel_ cross threads and are
// atomic; running_ belongs to the main thread.
RegistrationAttempt::RegistrationAttempt(ScoreRegistration& registration) : registration_(registration) {}

RegistrationAttempt::~RegistrationAttempt() {
    cancel();
    join();
}

void RegistrationAttempt::join() {
    if (worker_.joinable()) worker_.join();
}

void RegistrationAttempt::start(const RegistrationRecord& record) {
    join();
    sent_ = record;
    // Cleared only after the join: a cancelled worker still sets done_ as it ends, which would
    // otherwise make the new attempt look finished.
    done_ = false;
    cancel_ = false;
    running_ = true;
    worker_ = std::thread([this] {
        registration_.send(sent_, &cancel_);
        done_ = true;
    });
}

std::optional<RegistrationRecord> RegistrationAttempt::takeOutcome() {
    if (!running_ || !done_) return std::nullopt;
    join();
    running_ = false;
    return sent_;
}

void RegistrationAttempt::cancel() {
    // With nothing running the transport is left alone, so a repeated cancel, or the destructor's,
    // has no effect on it.
    if (!running_) return;
    cancel_ = true;
    registration_.transport().abort();
    running_ = false;
}

}  // namespace online
