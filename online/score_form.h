// The score form: every value scrambled with the build's key, in the server's field order; and
// the reading of the server's answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/registration_record.h"

namespace online {

using ScrambleKey = std::array<std::uint8_t, 8>;

// Each byte XOR key[i mod 8] as two upper-case hex digits; the key restarts for every field.
std::string scramble(std::string_view text, const ScrambleKey& key);

// What the form says about this copy of the program and this machine.
struct Fingerprint {
    std::int32_t speed = 0;
    std::string system;          // systemDescription
    std::uint32_t checksum = 0;  // CRC-32 of the program file
    std::uint32_t length = 0;    // its length in bytes
    std::string machineId;       // the identity's 36-character text
};

// The body of the POST, fields "f1=" to "&fi=" from the record as it is (the caller negates a
// flagged score first). No separators beyond the key texts, no line end.
std::string buildScoreForm(const RegistrationRecord& record, const Fingerprint& fingerprint,
                           const ScrambleKey& key);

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
