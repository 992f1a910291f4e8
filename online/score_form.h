// The score form as the game fills it from its registration record, and the reading of the
// server's answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/registration_record.h"
#include "protocol/fingerprint.h"
#include "protocol/scramble.h"

namespace online {

// The body of the POST from the record as it is (the caller negates a flagged score first), with
// fa and fb derived from its score and user name as the server checks them.
std::string buildScoreForm(const RegistrationRecord& record, const protocol::Fingerprint& fingerprint,
                           const protocol::ScrambleKey& key);

struct ServerAnswer {
    std::int32_t resultCode = resultcode::unreadableAnswer;
    std::int32_t version = 0;
    std::string message;    // the trimmed answer up to its third line, at most 255 characters
    std::string loginCode;  // the third line when it is one; empty otherwise
};

// The longest login code taken; a longer third line is no code of ours.
inline constexpr std::size_t loginCodeLimit = 128;

// The answer is a result code on its first line and optionally a version number on the second.
// Blanks, tabs and line ends around the text are ignored. An answer that is empty or does not
// start with a number (an error page, say) gets resultcode::unreadableAnswer, never a code the
// dialog would take for a recorded score. A missing or unreadable second line gives version 0.
// A third line, sent after a recorded score, is a one-time code that opens the user's page
// logged in: taken when it is 1 to loginCodeLimit letters, digits, "-", ".", "_" or "~", and
// kept out of the message, which tools print.
ServerAnswer interpretAnswer(std::string_view answer);

}  // namespace online
