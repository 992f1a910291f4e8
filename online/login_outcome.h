// What the login dialog is given by the owner of the best score, and what it gives back.
#pragma once

#include <cstdint>
#include <vector>

namespace online {

// The main loop's values the login dialog reads, as they are when it opens. The dialog changes
// none of them; what became of the registration comes back as a LoginOutcome.
struct ScoreContext {
    std::int32_t bestScore = 0;            // the best score to register (its stored form is in the record)
    std::uint32_t bestScoreTime = 0;       // ms, play time of the game that made the best score
    std::int32_t storedPlayTime = 0;       // ms, the "time" setting read at start-up
    std::int32_t runPlayTime = 0;          // ms, played in this run
    std::vector<std::uint8_t> replayFile;  // the recording of the best score's game; may be empty
};

// How the login dialog closed, for the owner of the best score to act on.
struct LoginOutcome {
    enum class Kind {
        Cancelled,   // closed with no answer from the server: nothing sent, or the attempt given up
        Refused,     // the last answer was no recording (a wrong login, an error, no connection)
        Registered,  // the score server recorded the score
    };
    Kind kind = Kind::Cancelled;
    // The registration's result code of the last answer (resultcode::..., a transport error):
    // why a Refused score was refused.
    std::int32_t resultCode = 0;

    bool registered() const { return kind == Kind::Registered; }
};

}  // namespace online
