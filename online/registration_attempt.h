// One score registration on a worker thread, so that the login dialog keeps running (the window
// paints, Cancel answers) while the speed figure is measured and the server is asked.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "online/registration_record.h"

namespace online {

class ScoreRegistration;

// Owned by OnlineServices for the whole run; its calls come from the main thread only. The worker
// uses the registration's transport and its own copy of the record, nothing else. After the
// outcome it may go on in the background, retrying a recording the server was too busy for; the
// next attempt and the destructor end that at once.
class RegistrationAttempt {
public:
    explicit RegistrationAttempt(ScoreRegistration& registration);
    ~RegistrationAttempt();  // cancels an attempt under way and waits for its worker
    RegistrationAttempt(const RegistrationAttempt&) = delete;
    RegistrationAttempt& operator=(const RegistrationAttempt&) = delete;

    // Starts sending a copy of `record`; the machine identity must exist already. A cancelled
    // attempt still winding down is waited for first (a second at most, its transport aborted).
    void start(const RegistrationRecord& record);

    // True from start() until the outcome has been taken or the attempt cancelled.
    bool running() const { return running_; }

    // The record as the finished attempt left it (result code, message, version); nullopt while
    // the worker is still busy or nothing runs. Taking it ends the attempt.
    std::optional<RegistrationRecord> takeOutcome();

    // Gives the attempt up: the speed figure stops, the transport is aborted, the worker ends on
    // its own soon and its outcome is dropped. Does not wait.
    void cancel();

    // For tests: waits until the worker has ended, a recording's retry after the outcome included.
    void waitForWorker();

private:
    void join();
    void stopRetry();

    ScoreRegistration& registration_;
    std::thread worker_;
    RegistrationRecord sent_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

}  // namespace online
