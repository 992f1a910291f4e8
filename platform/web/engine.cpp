// The engine's entry points for the page (watch.js): a viewer per recording, reached through the
// pointer that opening it returns. Everything runs on the page's main thread.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/web/viewer.h"
#include "resources/embedded.h"

using platform::web::Viewer;

namespace {

// The text results live here until the next call that returns one.
std::string text;

const char* hex(std::uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    text = buffer;
    return text.c_str();
}

}  // namespace

extern "C" {

// `inflatedSize` < 0: the browser refused the compressed payload as damaged. The viewer is made
// even when the file is not a recording, so that kes_viewer_error can say why.
EMSCRIPTEN_KEEPALIVE Viewer* kes_viewer_open(const std::uint8_t* file, int fileSize,
                                             const std::uint8_t* inflated, int inflatedSize) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (inflatedSize >= 0) bytes.emplace(inflated, inflated + inflatedSize);
    return new Viewer({file, static_cast<std::size_t>(fileSize < 0 ? 0 : fileSize)}, std::move(bytes),
                      resources::embedded());
}
EMSCRIPTEN_KEEPALIVE void kes_viewer_close(Viewer* v) { delete v; }
EMSCRIPTEN_KEEPALIVE int kes_viewer_ok(Viewer* v) { return v->ok(); }
EMSCRIPTEN_KEEPALIVE const char* kes_viewer_error(Viewer* v) { return v->error().c_str(); }

// 1 once the check is complete; then kes_viewer_checked_* tell its outcome.
EMSCRIPTEN_KEEPALIVE int kes_viewer_check(Viewer* v, int ticks) {
    return v->check(static_cast<std::uint32_t>(ticks));
}
EMSCRIPTEN_KEEPALIVE int kes_viewer_checked_ok(Viewer* v) { return v->checked() && v->checked()->ok; }
EMSCRIPTEN_KEEPALIVE const char* kes_viewer_checked_error(Viewer* v) {
    text = v->checked() ? v->checked()->error : std::string();
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int kes_viewer_checked_score(Viewer* v) {
    return v->checked() ? v->checked()->score : 0;
}
EMSCRIPTEN_KEEPALIVE int kes_viewer_checked_ticks(Viewer* v) {
    return v->checked() ? v->checked()->ticks : 0;
}
EMSCRIPTEN_KEEPALIVE int kes_viewer_level_count(Viewer* v) { return static_cast<int>(v->levels().size()); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_level_number(Viewer* v, int i) { return v->levels()[i].level; }
EMSCRIPTEN_KEEPALIVE int kes_viewer_level_tick(Viewer* v, int i) {
    return static_cast<int>(v->levels()[i].tick);
}

EMSCRIPTEN_KEEPALIVE int kes_viewer_advance(Viewer* v) { return v->advance(); }
EMSCRIPTEN_KEEPALIVE void kes_viewer_set_playing(Viewer* v, int on) { v->setPlaying(on); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_playing(Viewer* v) { return v->playing(); }
EMSCRIPTEN_KEEPALIVE void kes_viewer_set_speed(Viewer* v, int speed) { v->setSpeed(speed); }
EMSCRIPTEN_KEEPALIVE void kes_viewer_seek(Viewer* v, int tick) {
    v->seek(tick < 0 ? 0 : static_cast<std::uint32_t>(tick));
}

EMSCRIPTEN_KEEPALIVE int kes_viewer_done(Viewer* v) { return v->done(); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_tick(Viewer* v) { return static_cast<int>(v->tick()); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_score(Viewer* v) { return v->player().game().scoreValue(); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_level(Viewer* v) { return v->player().game().level(); }
// 1 when the shown replay failed: the game read something else than was recorded.
EMSCRIPTEN_KEEPALIVE int kes_viewer_failed(Viewer* v) { return v->done() && !v->player().result().ok; }
EMSCRIPTEN_KEEPALIVE const char* kes_viewer_frame_digest(Viewer* v) { return hex(v->frameDigest()); }

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kes_viewer_rgba(Viewer* v) { return v->picture().rgba(); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_width(Viewer* v) { return v->picture().width(); }
EMSCRIPTEN_KEEPALIVE int kes_viewer_height(Viewer* v) { return v->picture().height(); }

}  // extern "C"
