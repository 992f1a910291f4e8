// The best score of this run: its value, the play time of the game that made it and that game's
// recording. The main loop owns it; the registration reads it and reports back what became of it.
#pragma once

#include <cstdint>

#include "online/login_outcome.h"
#include "online/registration_record.h"
#include "replay/recording.h"
#include "scene/counter.h"

namespace shell {

class BestScore {
public:
    // The value lives in the record's two check fields, so that the record always carries the
    // best score in its stored form; cells that do not agree raise the record's tamper flag. The
    // record must outlive the best score. Starts at 0.
    explicit BestScore(online::RegistrationRecord& record);

    std::int32_t value() const { return value_.get(); }
    std::uint32_t playTime() const { return playTime_; }
    const replay::Recording& recording() const { return recording_; }

    // A finished game: when its score is above the best, it becomes the best score with its play
    // time and recording, and the answer is true.
    bool offer(std::int32_t score, std::uint32_t playTime, replay::Recording recording);

    // Back to 0, with no play time and no recording: at start-up, and once registered.
    void clear();

    // What the login dialog reported: a registered score is cleared; true when it was.
    bool apply(const online::LoginOutcome& outcome);

private:
    scene::Counter value_;
    std::uint32_t playTime_ = 0;
    replay::Recording recording_;
};

}  // namespace shell
