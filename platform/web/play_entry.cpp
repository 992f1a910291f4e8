// The entry points of the play page (play.js): one session per page, reached through the pointer
// that opening it returns. Everything runs on the page's main thread.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "game/game_controller.h"
#include "online/machine_identity.h"
#include "platform/web/session.h"
#include "resources/embedded.h"

using platform::web::Session;

namespace {

// The text results live here until the next call that returns one.
std::string result;

// The text is moved into the static string because a pointer into a local one would dangle on
// return. Each call replaces what the previous one left, so the page has to copy a result before
// it asks for another.
const char* give(std::string text) {
    result = std::move(text);
    return result.c_str();
}

}  // namespace

extern "C" {

// `machineId` is the stored identity's text; when empty, `random` (16 bytes) makes a new one.
// The three hosts are the page's own origin.
EMSCRIPTEN_KEEPALIVE Session* kes_play_open(int language, int rulesShown, int playTime, const char* lastLogin,
                                            int musicVolume, int effectsVolume, int muted,
                                            const char* machineId, const std::uint8_t* random,
                                            const char* origin, unsigned crc, unsigned length, double now) {
    platform::web::SessionStart start;
    start.language = language;
    start.rulesShown = rulesShown != 0;
    start.playTime = playTime;
    start.lastLogin = lastLogin;
    start.musicVolume = musicVolume;
    start.effectsVolume = effectsVolume;
    start.muted = muted != 0;
    start.machineId = machineId;
    // An empty text counts as no stored identity, and only then is `random` read, so it must point
    // to 16 bytes in that case. The new identity comes back to the page through kes_play_settings.
    if (start.machineId.empty()) {
        std::array<std::uint8_t, 16> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = random[i];
        start.machineId = online::guidText(online::makeRandomGuid(bytes));
    }
    start.endpoints = {origin, origin, origin};
    start.programCrc = crc;
    start.programLength = length;
    // The page owns the session from here and ends it with kes_play_close. `now` must come from
    // the same millisecond clock as the one given to kes_play_frame, since the session subtracts
    // the two; the fraction is dropped.
    return new Session(resources::embedded(), start, static_cast<std::uint32_t>(now));
}
// Addresses taken from this session's picture or recordings end with it.
EMSCRIPTEN_KEEPALIVE void kes_play_close(Session* s) { delete s; }

// Gives 1 when a new picture was made, so the page can leave its canvas alone on 0.
EMSCRIPTEN_KEEPALIVE int kes_play_frame(Session* s, double now) {
    return s->frame(static_cast<std::uint32_t>(now));
}
// `key`: platform::Key's order (Left, Up, Right, Down, Space, Return, F1).
EMSCRIPTEN_KEEPALIVE void kes_play_key(Session* s, int key, int down) {
    // The key becomes an array index in PageKeys, which has no range check of its own, so a number
    // outside the enum is dropped here.
    if (key >= 0 && key < platform::web::PageKeys::count)
        s->keys().set(static_cast<platform::Key>(key), down);
}
EMSCRIPTEN_KEEPALIVE void kes_play_visible(Session* s, int on) { s->setVisible(on); }
EMSCRIPTEN_KEEPALIVE void kes_play_menu_open(Session* s, int on) { s->setMenuOpen(on); }
EMSCRIPTEN_KEEPALIVE void kes_play_command(Session* s, int id) { s->command(id); }
// Hands over one waiting request per call, oldest first; an empty text means that none is left.
EMSCRIPTEN_KEEPALIVE const char* kes_play_request(Session* s) { return give(s->takeRequest()); }
EMSCRIPTEN_KEEPALIVE void kes_play_dialog_closed(Session* s) { s->dialogClosed(); }
EMSCRIPTEN_KEEPALIVE void kes_play_answer_query(Session* s, int yes) { s->answerQuery(yes); }

// Empty when the user name or password is empty or there is no positive best score; nothing is to
// be sent then.
EMSCRIPTEN_KEEPALIVE const char* kes_play_form(Session* s, const char* user, const char* password,
                                               int speed) {
    return give(s->scoreForm(user, password, speed));
}
EMSCRIPTEN_KEEPALIVE const char* kes_play_answer(Session* s, int status, const char* reply) {
    return give(s->answer(status, reply));
}
// Address and size come from two calls, so no other session call should fall between them. The
// bytes are made when the login dialog is requested and are empty if the best game's recording is
// not finished.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kes_play_proof(Session* s) { return s->proof().data(); }
EMSCRIPTEN_KEEPALIVE int kes_play_proof_size(Session* s) { return static_cast<int>(s->proof().size()); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kes_play_last_recording(Session* s) {
    return s->lastRecording().data();
}
EMSCRIPTEN_KEEPALIVE int kes_play_last_recording_size(Session* s) {
    return static_cast<int>(s->lastRecording().size());
}
EMSCRIPTEN_KEEPALIVE const char* kes_play_send_game(Session* s, const char* sender, const char* recipient) {
    return give(s->sendGame(sender, recipient));
}

// Language, check marks and volumes are written into the text, so the page has to ask again after
// a command that changes one of them.
EMSCRIPTEN_KEEPALIVE const char* kes_play_labels(Session* s) { return give(s->labels()); }
EMSCRIPTEN_KEEPALIVE const char* kes_play_settings(Session* s) { return give(s->settings()); }
EMSCRIPTEN_KEEPALIVE int kes_play_paused(Session* s) { return s->pausedByPlayer(); }

EMSCRIPTEN_KEEPALIVE int kes_play_tick(Session* s) { return static_cast<int>(s->controller().tickIndex()); }
EMSCRIPTEN_KEEPALIVE int kes_play_recorded_ticks(Session* s) { return static_cast<int>(s->recordedTicks()); }
EMSCRIPTEN_KEEPALIVE int kes_play_score(Session* s) { return s->controller().game().scoreValue(); }
EMSCRIPTEN_KEEPALIVE int kes_play_state(Session* s) {
    return static_cast<int>(s->controller().game().state());
}
EMSCRIPTEN_KEEPALIVE int kes_play_game_over(Session* s) { return s->controller().gameOver(); }
EMSCRIPTEN_KEEPALIVE int kes_play_best(Session* s) { return s->bestScore(); }
EMSCRIPTEN_KEEPALIVE const char* kes_play_digest(Session* s) {
    // 64 bits make 16 hex digits, plus the closing zero. The digest goes out as text because a
    // JavaScript number holds only 53 bits exactly; give copies the buffer before it goes out of
    // scope.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(s->frameDigest()));
    return give(buffer);
}
// Presenting a frame may move the pixels, so the address, width and height are to be read anew
// after a kes_play_frame that returned 1.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kes_play_rgba(Session* s) { return s->picture().rgba(); }
EMSCRIPTEN_KEEPALIVE int kes_play_width(Session* s) { return s->picture().width(); }
EMSCRIPTEN_KEEPALIVE int kes_play_height(Session* s) { return s->picture().height(); }

}  // extern "C"
