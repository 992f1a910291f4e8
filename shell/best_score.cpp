// The run's best score.
#include "shell/best_score.h"

#include <utility>

namespace shell {

BestScore::BestScore(online::RegistrationRecord& record) : value_(record.checks, &record.tampered) {}

bool BestScore::offer(std::int32_t score, std::uint32_t playTime, replay::Recording recording) {
    // A tie keeps the earlier game's time and recording, and after clear() a score of 0 is
    // refused.
    if (score <= value_.get()) return false;
    value_.set(score);
    playTime_ = playTime;
    recording_ = std::move(recording);
    return true;
}

void BestScore::clear() {
    value_.set(0);
    playTime_ = 0;
    recording_ = replay::Recording{};
}

bool BestScore::apply(const online::LoginOutcome& outcome) {
    if (!outcome.registered()) return false;
    clear();
    // On true the main loop zeroes the score display; otherwise the finished game would beat the
    // cleared 0 and be offered again.
    return true;
}

}  // namespace shell
