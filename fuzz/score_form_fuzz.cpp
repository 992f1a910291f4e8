// Posted score forms, as the score server reads them: any body is read or refused with a reason,
// and a form that is read, posted again as the game builds it, reads as the very same form.
#include <string>

#include "build_config.h"
#include "fuzz_check.h"
#include "online/score_form.h"
#include "protocol/score_form_reader.h"

namespace {

// Leaves out scoreAndUser and lengthPlusScore: neither is handed to the builder below, so the
// caller checks them against values it works out itself.
bool sameForm(const protocol::ScoreForm& a, const protocol::ScoreForm& b) {
    return a.userName == b.userName && a.gameId == b.gameId && a.password == b.password &&
           a.score == b.score && a.gameTime == b.gameTime && a.totalTime == b.totalTime &&
           a.speed == b.speed && a.system == b.system && a.checksum == b.checksum && a.length == b.length &&
           a.machineId == b.machineId && a.reservedNumber == b.reservedNumber &&
           a.checks.first == b.checks.first && a.checks.second == b.checks.second &&
           a.reservedText1 == b.reservedText1 && a.reservedText2 == b.reservedText2 &&
           a.reservedText3 == b.reservedText3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The length comes from size, so a zero byte inside the input stays part of the body instead
    // of ending it.
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto& key = buildconfig::scrambleKey;
    // The field reader is tried on its own first, for its rule that a failure carries an error
    // text; the form reader then starts again from the raw body.
    const protocol::FormFields fields = protocol::readFormFields(body, key);
    KES_FUZZ_CHECK(fields.ok() || !fields.error.empty());

    const protocol::ScoreFormReading reading = protocol::readScoreForm(body, key);
    if (!reading.form) {
        KES_FUZZ_CHECK(!reading.error.empty());
        return 0;
    }
    const protocol::ScoreForm& form = *reading.form;
    // The limits are checked on accepted forms only: the body as it was posted, the texts as they
    // were read out of it.
    KES_FUZZ_CHECK(body.size() <= protocol::formlimit::body);
    KES_FUZZ_CHECK(form.userName.size() <= protocol::formlimit::userName);
    KES_FUZZ_CHECK(form.password.size() <= protocol::formlimit::password);
    KES_FUZZ_CHECK(form.system.size() <= protocol::formlimit::system);
    KES_FUZZ_CHECK(form.machineId.size() <= protocol::formlimit::machineId);

    // The form is split over a record and a fingerprint. Each field that sameForm compares has to
    // be copied into one of them, or the second reading would be compared with a value that was
    // never passed on.
    online::RegistrationRecord record;
    record.userName = form.userName;
    record.gameId = form.gameId;
    record.password = form.password;
    record.score = form.score;
    record.gameTime = form.gameTime;
    record.totalTime = form.totalTime;
    record.reservedNumber = form.reservedNumber;
    record.checks = form.checks;
    record.reservedText1 = form.reservedText1;
    record.reservedText2 = form.reservedText2;
    record.reservedText3 = form.reservedText3;
    protocol::Fingerprint fingerprint;
    fingerprint.speed = form.speed;
    fingerprint.system = form.system;
    fingerprint.checksum = form.checksum;
    fingerprint.length = form.length;
    fingerprint.machineId = form.machineId;
    const protocol::ScoreFormReading again =
        protocol::readScoreForm(online::buildScoreForm(record, fingerprint, key), key);
    // Has to come before the comparison, which dereferences the second form.
    KES_FUZZ_CHECK(again.form);
    KES_FUZZ_CHECK(sameForm(*again.form, form));
    // The two derived fields as the game computes them.
    KES_FUZZ_CHECK(again.form->scoreAndUser == std::to_string(form.score) + form.userName);
    // The sum is taken unsigned so that it wraps where a signed one would overflow: length 1 and
    // score 2147483647 give 2147483648, which reads as -2147483648.
    KES_FUZZ_CHECK(again.form->lengthPlusScore ==
                   static_cast<std::int32_t>(form.length + static_cast<std::uint32_t>(form.score)));
    return 0;
}
