// The one record of a score registration: login, score data, the outcome of the last attempt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/counter_cells.h"
#include "protocol/game_id.h"
#include "protocol/registration_answer.h"
#include "protocol/score_form.h"

namespace online {

// Result codes of an attempt, as the login dialog reads them.
namespace resultcode {
inline constexpr std::int32_t libraryMissing = -1;  // the internet library or a function is missing
// The server's own codes (protocol/registration_answer.h): 0 and 1 the score was recorded, 2 sends
// the user to the sign-up page, 3 to the password page.
inline constexpr std::int32_t recorded = protocol::answercode::recorded;
inline constexpr std::int32_t recordedToo = protocol::answercode::recordedToo;
inline constexpr std::int32_t unknownUser = protocol::answercode::unknownUser;
inline constexpr std::int32_t wrongPassword = protocol::answercode::wrongPassword;
// The server answered, but not with a number: nothing that could read as recorded.
inline constexpr std::int32_t unreadableAnswer = 11000;
// A failed connection, send or read: this plus the internet library's own error number.
inline constexpr std::int32_t transportBase = 12000;
inline constexpr std::int32_t timedOut = transportBase + 28;  // no answer within the time-out
inline constexpr std::int32_t aborted = transportBase + 42;   // the player cancelled the attempt
// An HTTP status outside 200-299 is itself the code (100 to 599).
}  // namespace resultcode

struct RegistrationRecord {
    static constexpr std::size_t userNameCapacity = protocol::formlimit::userName;
    static constexpr std::size_t passwordCapacity = protocol::formlimit::password;
    static constexpr std::size_t messageCapacity = 255;
    static constexpr std::size_t reservedTextCapacity = protocol::formlimit::reservedText;

    std::string userName;  // Windows-1252; from "lastLogin" at start-up, then as typed
    std::string password;  // as typed; never stored anywhere
    std::int32_t score = 0;
    std::int32_t gameTime = 0;   // ms
    std::int32_t totalTime = 0;  // ms
    bool tampered = false;
    std::int32_t resultCode = 0;
    std::string message;  // the answer or the error text; shown nowhere
    std::int32_t version = 1;
    // The one-time code of the last recorded answer that opens the user's page logged in; empty
    // when the server sent none. Held for this run only, never stored or logged.
    std::string loginCode;
    // The recording of the game that made the score, sent as its proof after a recorded answer
    // that carries a login code; empty sends none.
    std::vector<std::uint8_t> replayFile;
    std::int32_t gameId = protocol::gameId;
    std::int32_t reservedNumber = 0;
    // The best score's stored form: the best-score counter keeps its value in these cells, so the
    // record always carries it (check fields 1 and 2 of the form).
    protocol::CounterCells checks = protocol::CounterCells::encode(0);
    std::string reservedText1, reservedText2, reservedText3;
};

}  // namespace online
