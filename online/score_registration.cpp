// One score registration attempt.
#include "online/score_registration.h"

#include <thread>

#include "online/fingerprint.h"
#include "protocol/score_form.h"

namespace online {

namespace {

// The flag travels as the score's sign. Negated modulo 2^32: the most negative score has no
// positive counterpart and stays itself, still negative, instead of overflowing.
std::int32_t negated(std::int32_t score) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(score));
}

// The HTTP status the transport reports when the server's replay workers are all busy.
constexpr std::int32_t busyStatus = 503;

}  // namespace

ScoreRegistration::ScoreRegistration(HttpTransport& transport, MachineIdentity& identity,
                                     platform::SystemInfo& system, const protocol::ScrambleKey& key)
    : transport_(transport), identity_(identity), system_(system), key_(key) {}

protocol::Fingerprint ScoreRegistration::measure(const std::atomic<bool>* stop) {
    protocol::Fingerprint fp;
    fp.speed = fixedSpeed_ ? *fixedSpeed_ : speedCount(system_, stop);
    fp.system = systemDescription(system_.osRelease());
    ProgramChecksum sum = programChecksum(system_.programPath());
    fp.checksum = sum.crc;
    fp.length = sum.length;
    fp.machineId = identity_.text();
    return fp;
}

std::string ScoreRegistration::form(const RegistrationRecord& record) {
    RegistrationRecord sent = record;
    if (sent.tampered) sent.score = negated(sent.score);
    return buildScoreForm(sent, measure(), key_);
}

int ScoreRegistration::registerScore(RegistrationRecord& record) {
    identity_.ensure();
    return send(record, nullptr);
}

void ScoreRegistration::sendReplay(const RegistrationRecord& record, bool cancelled) {
    pendingReplay_.reset();
    const bool recorded =
        record.resultCode == resultcode::recorded || record.resultCode == resultcode::recordedToo;
    if (!recorded || cancelled || record.loginCode.empty() || record.replayFile.empty()) return;
    // The proof is extra: its failure leaves the recorded answer as it is.
    RegistrationRecord scratch = record;
    // The recording of the recorded score's game goes with the answer's login code.
    const std::string path = std::string(protocol::recordingPath) + "?logincode=" + record.loginCode;
    const auto since = std::chrono::steady_clock::now();
    if (!transport_.post(scratch, path, HttpTransport::recordingHeader,
                         std::string_view(reinterpret_cast<const char*>(record.replayFile.data()),
                                          record.replayFile.size())) &&
        scratch.resultCode == busyStatus)
        pendingReplay_ = PendingReplay{path, record.replayFile, since};
}

void ScoreRegistration::retryReplay(const std::atomic<bool>* cancel) {
    if (!pendingReplay_) return;
    const PendingReplay pending = std::move(*pendingReplay_);
    pendingReplay_.reset();
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    const auto deadline = pending.since + retryWindow_;
    for (auto wait = retryFirstWait_; std::chrono::steady_clock::now() + wait < deadline; wait *= 2) {
        // Waits in short steps, so that a quit or the next registration is never held up.
        const auto until = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < until) {
            if (cancelled()) return;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                std::chrono::milliseconds(50), until - std::chrono::steady_clock::now()));
        }
        if (cancelled()) return;
        RegistrationRecord scratch;
        if (!transport_.openConnection(scratch)) continue;
        const bool taken = transport_
                               .post(scratch, pending.path, HttpTransport::recordingHeader,
                                     std::string_view(reinterpret_cast<const char*>(pending.body.data()),
                                                      pending.body.size()))
                               .has_value();
        transport_.closeConnection();
        // Answered (verified or not), or refused for good: nothing a later try would change.
        if (taken || scratch.resultCode != busyStatus) return;
    }
}

int ScoreRegistration::send(RegistrationRecord& record, const std::atomic<bool>* cancel) {
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    // A code belongs to one answer; no later attempt may open the page with an old one.
    record.loginCode.clear();
    if (!transport_.openConnection(record)) return -1;
    if (record.tampered) record.score = negated(record.score);
    std::string body = buildScoreForm(record, measure(cancel), key_);
    if (cancelled()) {
        record.resultCode = resultcode::aborted;
        record.message = "aborted";
    } else if (std::optional<std::string> reply =
                   transport_.postForm(record, protocol::registrationPath, body)) {
        ServerAnswer answer = interpretAnswer(*reply);
        record.resultCode = answer.resultCode;
        record.version = answer.version;
        record.message = std::move(answer.message);
        record.loginCode = std::move(answer.loginCode);
        sendReplay(record, cancelled());
    }
    transport_.closeConnection();
    return record.resultCode == resultcode::recorded ? 0 : -2;
}

}  // namespace online
