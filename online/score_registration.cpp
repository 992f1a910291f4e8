// One score registration attempt.
#include "online/score_registration.h"

#include "online/fingerprint.h"

namespace online {

ScoreRegistration::ScoreRegistration(HttpTransport& transport, MachineIdentity& identity,
                                     platform::SystemInfo& system, const ScrambleKey& key)
    : transport_(transport), identity_(identity), system_(system), key_(key) {}

Fingerprint ScoreRegistration::measure(const std::atomic<bool>* stop) {
    Fingerprint fp;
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
    if (sent.tampered) sent.score = -sent.score;
    return buildScoreForm(sent, measure(), key_);
}

int ScoreRegistration::registerScore(RegistrationRecord& record) {
    identity_.ensure();
    return send(record, nullptr);
}

int ScoreRegistration::send(RegistrationRecord& record, const std::atomic<bool>* cancel) {
    auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (!transport_.openConnection(record)) return -1;
    if (record.tampered) record.score = -record.score;
    std::string body = buildScoreForm(record, measure(cancel), key_);
    if (cancelled()) {
        record.resultCode = resultcode::aborted;
        record.message = "aborted";
    } else if (std::optional<std::string> reply = transport_.postForm(record, formPath, body)) {
        ServerAnswer answer = interpretAnswer(*reply);
        record.resultCode = answer.resultCode;
        record.version = answer.version;
        record.message = std::move(answer.message);
    }
    transport_.closeConnection();
    return record.resultCode == resultcode::recorded ? 0 : -2;
}

}  // namespace online
