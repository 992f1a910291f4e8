// A recorded game shown in the page: checked to its end once, played at the game's 25 ticks a
// second (or a multiple), paused, moved to any tick, each frame presented through its palette.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/web/browser_timer.h"
#include "platform/web/palette_presenter.h"
#include "platform/web/web_audio.h"
#include "replay/recording.h"
#include "sim/replayer.h"

namespace platform::web {

struct LevelStart {
    std::int32_t level = 0;
    std::uint32_t tick = 0;
};

class Viewer {
public:
    // `file` as the server keeps it; `inflated` what the browser made of its compressed payload
    // (nullopt when it refused it). ok() says whether it is a recording at all.
    Viewer(std::span<const std::uint8_t> file, std::optional<std::vector<std::uint8_t>> inflated,
           const platform::ResourceSource& resources);

    bool ok() const { return recording_.has_value(); }
    const std::string& error() const { return error_; }

    // The check: the whole game replayed through the rules alone, `ticks` at a time, so that the page stays
    // responsive. True once it is complete; checked() then holds its outcome.
    bool check(std::uint32_t ticks);
    const std::optional<sim::ReplayResult>& checked() const { return checked_; }
    // Where each level began, as far as the check has come.
    const std::vector<LevelStart>& levels() const { return levels_; }

    // Plays the ticks that are due since play began at `speed` times 25 a second; true when a
    // new frame is to be shown. At most a second of ticks at once: a tab that slept goes on
    // from where it was instead of racing through what it missed.
    bool advance();
    void setPlaying(bool playing);
    bool playing() const { return playing_; }
    void setSpeed(int speed);
    // Replays from the start when `tick` lies behind; shows the frame after that tick.
    void seek(std::uint32_t tick);

    bool done() const { return player_->done(); }
    // The tick whose frame is shown (0 before any).
    std::uint32_t tick() const { return player_->ticks() ? player_->ticks() - 1 : 0; }
    const sim::Replayer& player() const { return *player_; }
    const PalettePresenter& picture() const { return presenter_; }
    std::uint64_t frameDigest() const { return sim::frameDigest(player_->frame(), player_->palette()); }

private:
    void restart();
    void rebase();
    void show();

    const platform::ResourceSource& resources_;
    std::optional<replay::Recording> recording_;
    std::string error_;
    std::unique_ptr<sim::Replayer> checker_;
    std::optional<sim::ReplayResult> checked_;
    std::vector<LevelStart> levels_;

    WebAudioOutput sound_;
    WebSongOutput song_;
    BrowserTimer timer_;
    PalettePresenter presenter_;
    std::unique_ptr<sim::Replayer> player_;
    bool playing_ = false;
    int speed_ = 1;
    std::uint32_t baseTime_ = 0, baseTick_ = 0;
};

}  // namespace platform::web
