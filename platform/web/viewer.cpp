// The viewer's two replays: the silent check that runs ahead, and the one that is shown and heard.
#include "platform/web/viewer.h"

#include "game/game.h"
#include "platform/web/inflated_input.h"

namespace platform::web {

namespace {

constexpr std::uint32_t tickMs = 40;

}  // namespace

Viewer::Viewer(std::span<const std::uint8_t> file, std::optional<std::vector<std::uint8_t>> inflated,
               const platform::ResourceSource& resources)
    : resources_(resources) {
    InflatedInput input(std::move(inflated));
    recording_ = replay::decode(file, input, error_);
    if (!recording_) return;
    checker_ = std::make_unique<sim::Replayer>(*recording_, resources_, false);
    levels_.push_back({checker_->game().level(), 0});
    restart();
}

bool Viewer::check(std::uint32_t ticks) {
    if (checked_) return true;
    if (!checker_) return false;
    for (std::uint32_t i = 0; i < ticks; ++i) {
        if (!checker_->step()) {
            checked_ = checker_->result();
            checker_.reset();
            return true;
        }
        if (checker_->game().level() != levels_.back().level)
            levels_.push_back({checker_->game().level(), checker_->ticks() - 1});
    }
    return false;
}

void Viewer::restart() {
    // The old game closes the song's stream, which the new one opens again: one after the other.
    player_.reset();
    player_ = std::make_unique<sim::Replayer>(*recording_, resources_, sound_, song_);
    player_->step();
    show();
}

void Viewer::show() { presenter_.present(player_->frame(), player_->palette()); }

void Viewer::rebase() {
    baseTime_ = timer_.now();
    baseTick_ = player_->ticks();
}

bool Viewer::advance() {
    if (!playing_) return false;
    const std::uint32_t elapsed = timer_.now() - baseTime_;
    std::uint32_t due = baseTick_ + elapsed * static_cast<std::uint32_t>(speed_) / tickMs;
    const std::uint32_t most = 25 * static_cast<std::uint32_t>(speed_);
    if (due > player_->ticks() + most) {
        rebase();
        due = baseTick_ + 1;
    }
    bool stepped = false;
    // Of the ticks played at once only the last one's effects are heard, as its frame is the one seen.
    while (player_->ticks() < due) {
        sound_.hushed = player_->ticks() + 1 < due;
        if (!player_->step()) break;
        stepped = true;
    }
    sound_.hushed = false;
    if (player_->done()) playing_ = false;
    if (stepped) show();
    return stepped;
}

void Viewer::setPlaying(bool playing) {
    playing_ = playing && !player_->done();
    rebase();
}

void Viewer::setSpeed(int speed) {
    speed_ = speed < 1 ? 1 : speed;
    rebase();
}

void Viewer::seek(std::uint32_t tick) {
    sound_.hushed = true;
    if (player_->ticks() > tick + 1) restart();
    while (player_->ticks() < tick + 1 && player_->step()) {
    }
    sound_.hushed = false;
    if (player_->done()) playing_ = false;
    show();
    rebase();
}

}  // namespace platform::web
