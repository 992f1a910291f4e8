// Registering a score: the record's values and this machine's fingerprint, scrambled and posted
// to the score server; the answer read back into the record.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/registration_record.h"
#include "online/score_form.h"
#include "platform/system_info.h"

namespace online {

class ScoreRegistration {
public:
    // Nothing is owned; all outlive the registration.
    ScoreRegistration(HttpTransport& transport, MachineIdentity& identity, platform::SystemInfo& system,
                      const protocol::ScrambleKey& key);

    // The fingerprint as the form carries it now. Blocks three to four seconds for the speed
    // figure unless a fixed one was set (less when `stop` becomes true).
    protocol::Fingerprint measure(const std::atomic<bool>* stop = nullptr);

    // The form a registration of `record` would post now (a flagged score negated).
    std::string form(const RegistrationRecord& record);

    // One attempt: sets the record's result code, message and version number (a failed
    // connection or request leaves the version as it was), negating the score first when the
    // record is flagged. Returns 0 when the result code is 0, -1 when no connection could be
    // made, else -2. Blocks for several seconds.
    int registerScore(RegistrationRecord& record);

    // The same attempt for a machine identity already made (MachineIdentity::ensure), touching
    // neither the identity's store nor anything else of the main thread's, so that it can run on
    // a worker thread. When `cancel` becomes true the attempt ends soon: the speed figure stops,
    // and nothing more is posted (a post under way is ended by aborting the transport).
    int send(RegistrationRecord& record, const std::atomic<bool>* cancel);

    // After send(), on the same thread, once its outcome has been handed on: when the server
    // answered the recording 503 (its replay workers busy; the code stays good for the rest of its
    // time), posts it again, each wait twice the one before, until it is taken, fails otherwise,
    // or the code's time is nearly up. Ends soon when `cancel` becomes true.
    void retryReplay(const std::atomic<bool>* cancel);

    // The first wait of the retry and how long the code stays good; shorter in tests.
    void setReplayRetry(std::chrono::milliseconds firstWait, std::chrono::milliseconds window) {
        retryFirstWait_ = firstWait;
        retryWindow_ = window;
    }

    HttpTransport& transport() { return transport_; }

    // For kes-tool and tests that need a reproducible form.
    void setFixedSpeed(std::optional<std::int32_t> speed) { fixedSpeed_ = speed; }

private:
    // After a recorded answer with a login code: the score's recording, to be played again.
    void sendReplay(const RegistrationRecord& record, bool cancelled);

    HttpTransport& transport_;
    MachineIdentity& identity_;
    platform::SystemInfo& system_;
    protocol::ScrambleKey key_;
    std::optional<std::int32_t> fixedSpeed_;
    struct PendingReplay {
        std::string path;
        std::vector<std::uint8_t> body;
        std::chrono::steady_clock::time_point since;
    };
    std::optional<PendingReplay> pendingReplay_;  // the send's thread only
    // The server's replay code lives 5 minutes from the answer; the retries stop well before.
    std::chrono::milliseconds retryFirstWait_{5000};
    std::chrono::milliseconds retryWindow_{4 * 60 * 1000};
};

}  // namespace online
