// The game in the page: the pass, the commands, the best score and what the dialogs say.
#include "platform/web/session.h"

#include <algorithm>
#include <cmath>

#include "build_config.h"
#include "game/game.h"
#include "game/game_controller.h"
#include "online/dialog_templates.h"
#include "online/score_form.h"
#include "platform/compression.h"
#include "protocol/fingerprint.h"
#include "protocol/game_id.h"
#include "sim/replayer.h"
#include "text/button_column.h"
#include "text/command_ids.h"
#include "text/cp1252.h"
#include "text/menu_template.h"

namespace platform::web {

namespace {

// In percent points. Stored volumes are rounded down to this step too, so louder and softer always
// move between multiples of ten.
constexpr int volumeStep = 10;
// A page the browser did not run for this long (a tab in the background, a laptop asleep) goes
// on from where it stood, as after a pause, instead of racing through what it missed.
constexpr std::uint32_t sleptMs = 1000;

// The commands the page carries, menu by menu; the desktop's window, quit and screenshot items
// have no meaning in a tab.
bool inPage(int id) {
    namespace cmd = text::command;
    // Besides the single items, the whole run of ids from scale1 to scaleLargest is left out,
    // which counts on the window sizes having consecutive ids with nothing else among them.
    switch (id) {
    case cmd::quit:
    case cmd::pauseInBackground:
    case cmd::fullScreen:
    case cmd::screenshot:
    case cmd::screenshotWindow: return false;
    default: return id < cmd::scale1 || id > cmd::scaleLargest;
    }
}

// Windows-1252 text as UTF-8, the page's encoding.
std::string utf8(std::string_view cp1252) {
    std::string out;
    for (char c : cp1252) {
        // The cast comes first because char may be signed: a byte such as 0xE5 would otherwise
        // arrive as a negative number.
        char32_t u = text::unicodeFromCp1252(static_cast<std::uint8_t>(c));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            // Two bytes: U+00E5 gives 0xC3 0xA5.
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes: the euro sign, 0x80 in Windows-1252, is U+20AC and gives 0xE2 0x82
            // 0xAC. No four-byte form is needed, since the characters of Windows-1252 all lie
            // below U+10000.
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// What was typed (UTF-8) as Windows-1252; a character without a byte becomes "?", as the
// desktop's fields turn it.
std::string cp1252(std::string_view utf8Text) {
    std::string out;
    for (std::size_t i = 0; i < utf8Text.size();) {
        auto b = static_cast<std::uint8_t>(utf8Text[i]);
        // The lead byte tells how many bytes follow: none below 0x80, then one from 0xC0, two from
        // 0xE0 and three from 0xF0. A continuation byte without a lead is taken as a character by
        // itself.
        int more = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The mask strips the length marker from the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three more bytes. For 0xE2 0x82 0xAC it leaves 2, and the loop makes 0x82 and then
        // 0x20AC of it.
        char32_t u = more == 0 ? b : b & (0x3F >> more);
        ++i;
        // The size test ends a sequence that is cut off by the end of the text, so nothing is read
        // beyond it.
        for (int k = 0; k < more && i < utf8Text.size(); ++k, ++i)
            u = u << 6 | (static_cast<std::uint8_t>(utf8Text[i]) & 0x3F);
        std::optional<std::uint8_t> byte = text::cp1252FromUnicode(u);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

// Makes a JSON string literal. Quotes, backslashes and control characters are escaped; bytes from
// 0x80 up pass unchanged, as JSON may carry UTF-8 directly.
std::string quoted(std::string_view utf8Text) {
    std::string out = "\"";
    for (char c : utf8Text) {
        auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A JSON object from key and value pairs, the values already JSON.
class Json {
public:
    // `value` goes in unescaped, so it must already be valid JSON: a number, true, a finished
    // array or a quoted string. A size of 1 means that only the opening brace is there and no
    // comma is due.
    Json& raw(std::string_view key, const std::string& value) {
        out_ += (out_.size() > 1 ? "," : "") + quoted(key) + ":" + value;
        return *this;
    }
    Json& str(std::string_view key, std::string_view utf8Text) { return raw(key, quoted(utf8Text)); }
    Json& num(std::string_view key, std::int64_t n) { return raw(key, std::to_string(n)); }
    // The brace is added to a copy, so the object itself stays open.
    std::string done() const { return out_ + "}"; }

private:
    std::string out_ = "{";
};

// The file with its payload as it is: the page deflates it, since the browser's compression is
// asynchronous and the engine's calls are not.
class StoredPayload : public platform::Compressor {
public:
    std::vector<std::uint8_t> compress(std::span<const std::uint8_t> bytes) override {
        return {bytes.begin(), bytes.end()};
    }
    // Used for writing alone, so reading a payload is refused.
    std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t>, std::size_t) override {
        return std::nullopt;
    }
};

// Subtracting as unsigned numbers avoids the signed overflow that plain negation has for the
// lowest 32-bit value, which comes out as itself here. 5 becomes 0xFFFFFFFB, which is -5.
std::int32_t negated(std::int32_t score) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(score));
}

}  // namespace

// A key counts as down while held, and once more if it was pressed since the last query. Without
// pressed_, a tap that began and ended between two ticks would go unnoticed. Asking uses the press
// up, so a second query in the same tick may answer differently.
bool PageKeys::query(platform::Key key) {
    const auto i = static_cast<std::size_t>(key);
    const bool answer = held_[i] || pressed_[i];
    pressed_[i] = false;
    return answer;
}

void PageKeys::set(platform::Key key, bool down) {
    const auto i = static_cast<std::size_t>(key);
    // Only the change from up to down is a press; the repeated key-down events that a browser
    // sends for a held key add none.
    if (down && !held_[i]) pressed_[i] = true;
    held_[i] = down;
}

// A key let go while the page is hidden may never report its release and would otherwise stay
// held. Presses not yet asked for are kept.
void PageKeys::releaseAll() {
    for (bool& h : held_) h = false;
}

// The game gets its timer and keys through recorder_, which stands on gameTimer_ and keys_, so
// these must be constructed before it. bestScore_ works on the checks and the tampered flag inside
// record_.
Session::Session(const platform::ResourceSource& resources, const SessionStart& start, std::uint32_t nowMs)
    : start_(start),
      gameTimer_(clock_),
      recorder_(gameTimer_, keys_),
      keyboard_(recorder_.keys()),
      soundSystem_(sound_),
      bestScore_(record_.checks, &record_.tampered) {
    // This frame and the one before it both now: the first tick waits from the start.
    clock_.beginFrame(nowMs);
    clock_.beginFrame(nowMs);
    // Kept in Windows-1252 from here, as the desktop keeps it.
    start_.lastLogin = cp1252(start_.lastLogin);
    // Fills in the user name when the login dialog opens.
    record_.userName = start_.lastLogin;
    muted_ = start_.muted;
    // A stored value that names neither language shows English rather than bare keys.
    if (!texts_.load(start_.language)) texts_.loadEnglish();
    // Holds the language really loaded, so settings() does not hand an invalid stored number back
    // to the page.
    start_.language = static_cast<std::int32_t>(*texts_.language());
    // Clamped first, then rounded down by the integer division: 87 becomes 80 and 130 becomes 100.
    for (int* volume : {&start_.musicVolume, &start_.effectsVolume})
        *volume = std::clamp(*volume, 0, 100) / volumeStep * volumeStep;
    menu_.englishQuiz = texts_.language() == text::Language::English;
    services_ = std::make_unique<game::Services>(game::Services{recorder_.timer(), resources, keyboard_,
                                                                mouse_, soundSystem_, song_, menu_, play_,
                                                                record_.tampered, &recorder_});
    // Needs muted_ and the rounded volumes, so it comes after both.
    applyVolumes();
    controller_ = std::make_unique<game::GameController>(frame_, *services_);
    // The opening picture is presented here because frame() returns before drawing while a dialog
    // is open, as it is on a first visit; the canvas would have nothing to show behind the rules.
    controller_->drawOpening();
    presenter_.present(frame_, frame_.requestedPalette());
    if (!start_.rulesShown) {
        showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]");
        // settings() reports this, so the rules do not open by themselves again once the page has
        // stored it.
        start_.rulesShown = true;
    }
}

// The controller was built on frame_ and the services, so it goes before them, whatever order the
// members are declared in.
Session::~Session() { controller_.reset(); }

// One pass of the page's loop: runs the ticks that are due and tells whether there is a new
// picture. Time comes in as a wrapping 32-bit millisecond count, so times are compared by their
// difference and never directly.
bool Session::frame(std::uint32_t nowMs) {
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFFB to 5 is 10.
    const std::uint32_t gap = nowMs - clock_.frame();
    // Done even when paused, so that the next gap is counted from this call and not from the start
    // of the pause.
    clock_.beginFrame(nowMs);
    if (paused()) return false;
    if (started_ && gap > sleptMs) {
        // The same two steps end a pause in setHold. The first frame is exempt through started_,
        // since the time between opening the session and the first pass is no sleep.
        controller_->rebase();
        controller_->freezeGame(3);
    }
    started_ = true;
    game::GameController& c = *controller_;
    bool drawn = false;
    bool first = true;
    // Logic never slows: every due tick runs, and only the ticks that were on time draw.
    while (!paused() && static_cast<std::int32_t>(gameTimer_.clock() - c.nextTickDue()) >= 0) {
        // A tick that fell due after the last frame was waited for from that frame, as the
        // desktop's loop waits from where it came round; one that was due before is late.
        const std::uint32_t dueAt = c.nextTickDue() + (nowMs - gameTimer_.clock());
        // dueAt is the due time moved from the game's clock, which stands still in pauses, to the
        // page's. With now 5016, game clock 4516 and a tick due at 4510, dueAt is 5010; if the
        // previous frame was at 5000, the tick was waited for and reads 5000. Later ticks in the
        // same pass are catching up and read the present time.
        const bool waited = first && static_cast<std::int32_t>(dueAt - clock_.previous()) > 0;
        clock_.readAs(waited ? clock_.previous() : nowMs);
        c.tick();
        // Back to the present before the loop tests the next due time, or ticks already due could
        // look as if they were still to come.
        clock_.readAs(nowMs);
        first = false;
        drawn = drawn || c.lastTickDrawn();
        // Called for each tick and not once per pass: it may open a dialog, whose hold ends the
        // loop before another tick runs.
        afterTick();
    }
    // However many ticks drew, the picture is converted once.
    if (drawn) presenter_.present(frame_, frame_.requestedPalette());
    return drawn;
}

void Session::afterTick() {
    game::GameController& c = *controller_;
    // True only on the tick where the game ends, so the recording is encoded once and not on each
    // tick that the finished game stays on screen.
    if (c.gameOver() && !wasGameOver_) {
        replay::Recording finished = recorder_.current();
        finished.machineId = start_.machineId;
        lastRecording_ = fileOf(std::move(finished));
    }
    wasGameOver_ = c.gameOver();
    // Once the best score is set, the two are equal and this no longer holds, which keeps the
    // question from being asked on each following tick. A game that merely equals the best does
    // not ask either.
    if (c.gameOver() && c.game().scoreValue() > bestScore_.get()) {
        bestScore_.set(c.game().scoreValue());
        // Time and recording are taken together with the score, since the next game changes play_
        // and recorder_ while this score may still wait to be registered.
        bestScoreTime_ = play_.gamePlayTime;
        bestRecording_ = recorder_.current();
        // The server checks a recording against the machine of the registration it proves.
        bestRecording_.machineId = start_.machineId;
        // Makes dialogClosed leave the hold in place until answerQuery has the player's choice.
        queryOpen_ = true;
        setHold(HoldDialog, true);
        request(Json()
                    .str("kind", "query")
                    .str("title", text("[regquery_head]"))
                    .str("body", text("[regquery_body]") + "\n\n" + text("[regquery_score]") + " " +
                                     std::to_string(bestScore_.get()))
                    .str("yes", text("[yes]"))
                    .str("no", text("[no]"))
                    .done());
    }
    // Asked on every tick, which also uses up the stored press so that one tap requests one game.
    if (keys_.query(platform::Key::F1)) c.requestNewGame();
    // A new game asked for while paused starts at once.
    if (c.newGameRequested()) setHold(HoldPlayer, false);
}

// Hiding the page pauses as the player would. Coming back does not lift that hold; the player ends
// the pause.
void Session::setVisible(bool visible) {
    keys_.foreground_ = visible;
    if (!visible) {
        keys_.releaseAll();
        setHold(HoldPlayer, true);
    }
}

// holds_ is a set of bits, one for each reason to stand still. The timer stops with the first and
// resumes when the last is gone, so closing a dialog opened during the player's pause leaves the
// game paused. Setting a hold twice changes nothing.
void Session::setHold(unsigned hold, bool on) {
    const unsigned before = holds_;
    holds_ = on ? holds_ | hold : holds_ & ~hold;
    if (!before && holds_) gameTimer_.pause();
    // Only the player's own pause silences the song; behind a menu or a dialog it plays on.
    const bool silenced = holds_ & HoldPlayer;
    // songPaused_ remembers what the song was last told, so it is paused or restarted only on a
    // change. With the music switched off, the end of the pause leaves it silent.
    if (silenced && !songPaused_) song_.pause();
    if (!silenced && songPaused_ && menu_.musicOn) song_.restart();
    songPaused_ = silenced;
    if (before && !holds_) {
        gameTimer_.resume();
        controller_->rebase();
        controller_->freezeGame(3);
    }
}

void Session::request(std::string json) { requests_.push_back(std::move(json)); }

// The page fetches its requests by polling, in the order they were made; an empty string stands
// for none.
std::string Session::takeRequest() {
    if (requests_.empty()) return {};
    std::string next = std::move(requests_.front());
    requests_.erase(requests_.begin());
    return next;
}

void Session::dialogClosed() {
    // The question is ended by answerQuery, which may go straight on to the login dialog;
    // releasing here would let the game run in between.
    if (queryOpen_) return;
    setHold(HoldDialog, false);
}

void Session::answerQuery(bool yes) {
    // Cleared first, so that the closing of a login dialog that follows is no longer ignored by
    // dialogClosed.
    queryOpen_ = false;
    if (yes && bestScore_.get() > 0)
        openLogin();
    else
        setHold(HoldDialog, false);
}

// Every text bound for the page passes through here or utf8(), since the tables are in
// Windows-1252 and JSON needs UTF-8.
std::string Session::text(const char* key) const { return utf8(texts_.lookup(key)); }

// The game is held before the request is queued and stays so until the page reports dialogClosed.
void Session::showInfo(const char* headKey, const char* bodyKey) {
    setHold(HoldDialog, true);
    request(Json()
                .str("kind", "info")
                .str("title", text(headKey))
                .str("body", text(bodyKey))
                .str("ok", text("[ok]"))
                .done());
}

// As showInfo, with the title of the registration question; used when a score cannot be registered
// now.
void Session::explain(const char* bodyKey) {
    setHold(HoldDialog, true);
    request(Json()
                .str("kind", "info")
                .str("title", text("[regquery_head]"))
                .str("body", text(bodyKey))
                .str("ok", text("[ok]"))
                .done());
}

void Session::openLogin() {
    setHold(HoldDialog, true);
    // Emptied first so that an earlier proof cannot accompany a best score whose own recording is
    // unfinished. answer() passes on a login code only when there are bytes here.
    proof_.clear();
    if (bestRecording_.finished) proof_ = fileOf(bestRecording_);
    request(Json()
                .str("kind", "login")
                .str("title",
                     text("[reg_head_begin]") + std::to_string(bestScore_.get()) + text("[reg_head_end]"))
                .str("body", text("[reg_body]"))
                .str("user", utf8(record_.userName))
                .str("userLabel", text("[reg_user_grp]"))
                .str("passwordLabel", text("[reg_passwd_grp]"))
                .str("ok", text("[ok]"))
                .str("cancel", text("[cancel]"))
                .str("newUser", text("[reg_newuser_btn]"))
                .str("newUserPage", links().redirect("new_user"))
                .str("sending", text("[reg_sending_btn]"))
                .num("userLimit", online::dlg::userNameLimit)
                .num("passwordLimit", online::dlg::passwordLimit)
                .done());
}

// The result is a complete recording file except that its payload is not deflated, which is left
// to the page.
std::vector<std::uint8_t> Session::fileOf(replay::Recording recording) const {
    StoredPayload stored;
    return replay::encode(recording, stored);
}

// On the title screen or after a game, never in the middle of one.
bool Session::registrationAllowed() const {
    return controller_->game().state() == game::GameState::Title || controller_->gameOver();
}

// Works on a copy of record_, so the password, the times and a changed sign are not kept in the
// session. The user name alone is written back, once the input has passed the checks.
std::string Session::scoreForm(const std::string& user, const std::string& password, std::int32_t speed) {
    online::RegistrationRecord r = record_;
    // Cut after the conversion: with one byte per character the limit counts characters, whereas
    // cutting UTF-8 could split one.
    r.userName = cp1252(user).substr(0, online::dlg::userNameLimit);
    r.password = cp1252(password).substr(0, online::dlg::passwordLimit);
    if (r.userName.empty() || r.password.empty() || bestScore_.get() <= 0) return {};
    // Kept for answer(), which builds its links from it, and for filling in the next login dialog.
    record_.userName = r.userName;
    r.score = bestScore_.get();
    // The time of the game that made the best score, which need not be the latest game.
    r.gameTime = static_cast<std::int32_t>(bestScoreTime_);
    r.totalTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(start_.playTime) +
                                            static_cast<std::uint32_t>(play_.runPlayTime));
    // A tampered record carries its score with the sign turned, 1200 as -1200. This comes after
    // the test for a positive score and touches the copy alone.
    if (r.tampered) r.score = negated(r.score);
    protocol::Fingerprint fp;
    fp.speed = speed;
    // A page knows no processor or kernel: the description of an unknown one.
    fp.system = "CPU UNKNOWN Ver 0.0 Build 0";
    fp.checksum = start_.programCrc;
    fp.length = start_.programLength;
    fp.machineId = start_.machineId;
    return online::buildScoreForm(r, fp, buildconfig::scrambleKey);
}

// Turns the outcome of sending the form into what the dialog shows next. A status outside 200 to
// 299 is itself the code and the reply is not read, so failed transfers and the server's own
// answers go through one switch.
std::string Session::answer(std::int32_t status, const std::string& reply) {
    namespace rc = online::resultcode;
    std::int32_t code = status;
    std::int32_t version = 0;
    std::string loginCode;
    if (status >= 200 && status <= 299) {
        online::ServerAnswer a = online::interpretAnswer(reply);
        code = a.resultCode;
        version = a.version;
        loginCode = a.loginCode;
    }
    Json out;
    out.num("code", code);
    if (version > 1) out.str("open", links().version(version)).raw("close", "true");
    switch (code) {
    case rc::unknownUser:
        out.str("error", text("[reg_err_unknown]")).str("ok", text("[reg_again_btn]"));
        out.str("open", links().redirect("new_user"));
        break;
    case rc::wrongPassword:
        out.str("error", text("[reg_err_password]")).str("ok", text("[reg_again_btn]"));
        out.str("open", links().password(record_.userName));
        break;
    case rc::recorded:
    case rc::recordedToo:
        // Both are cleared because afterTick compares them: with the best score alone at zero, the
        // finished game could count as a new best and bring the question up again.
        bestScore_.set(0);
        controller_->game().scoreDisplay().set(0);
        out.raw("recorded", "true")
            .str("title", text("[regok_head]"))
            .str("body", text("[regok_body]"))
            .str("ok", text("[ok]"))
            .str("cancel", text("[cancel]"))
            .str("userPage", links().userPage(protocol::gameId, record_.userName, loginCode))
            .str("lastLogin", utf8(record_.userName));
        // settings() reports this name, so it is remembered for the next visit only after a score
        // has been recorded.
        start_.lastLogin = record_.userName;
        // The code and the recording belong together; when either is missing, the page gets no
        // code.
        if (!loginCode.empty() && !proof_.empty()) out.str("logincode", loginCode);
        break;
    default: {
        // Codes without a case or a text of their own show their number in brackets after the
        // general server message.
        std::string line;
        if (code == rc::timedOut)
            line = text("[reg_err_timeout]");
        else if (code == rc::transportBase + 7)
            line = text("[reg_err_noconnection]");
        else
            line = text("[reg_err_server]") + " (" + std::to_string(code) + ")";
        out.str("error", line).str("ok", text("[ok]"));
    }
    }
    return out.done();
}

std::string Session::sendGame(const std::string& sender, const std::string& recipient) {
    // Converted and cut before the check, so the address that is checked is the one that goes into
    // the link.
    const std::string from = cp1252(sender).substr(0, online::dlg::addressLimit);
    const std::string to = cp1252(recipient).substr(0, online::dlg::addressLimit);
    // The web service cannot answer the player about a bad address, so it is refused here.
    if (!online::looksLikeMailAddress(from) || !online::looksLikeMailAddress(to)) {
        // When both are bad, the sender is reported first; "field" tells the page which input is
        // meant.
        const bool senderBad = !online::looksLikeMailAddress(from);
        return Json()
            .str("error", text(senderBad ? "[sendgame_err_sender]" : "[sendgame_err_recipient]"))
            .str("field", senderBad ? "sender" : "recipient")
            .done();
    }
    return Json()
        .str("open", links().sendGame(protocol::gameId, from, to))
        .str("title", text("[sent_head]"))
        .str("body", text("[sent_body]"))
        .str("yes", text("[yes]"))
        .str("no", text("[no]"))
        .done();
}

const std::vector<Session::Command>& Session::commands() {
    namespace cmd = text::command;
    using S = Session;
    // Built on the first call and shared by all sessions: the functions capture nothing and get
    // the session as an argument.
    static const std::vector<Command> table = {
        {cmd::newGame, [](S& s) { s.controller_->requestNewGame(); }},
        {cmd::startGame, [](S& s) { s.menu_.requestStart(); }},
        {cmd::gameRules, [](S& s) { s.showInfo("[txt_info_gamerules_head]", "[txt_info_gamerules_body]"); }},
        {cmd::competitionRules,
         [](S& s) { s.showInfo("[txt_info_comporules_head]", "[txt_info_comporules_body]"); }},
        {cmd::aboutPublisher, [](S& s) { s.showInfo("[txt_info_ovista_head]", "[txt_info_ovista_body]"); }},
        {cmd::registerScore,
         [](S& s) {
             // The order decides the explanation: during a game the player is told that it is not
             // the time, even when there is no score to register either.
             if (!s.registrationAllowed())
                 s.explain("[reg_not_now]");
             else if (s.bestScore_.get() <= 0)
                 s.explain("[reg_nothing]");
             else
                 s.openLogin();
         }},
        {cmd::sendGame,
         [](S& s) {
             s.setHold(HoldDialog, true);
             s.request(Json()
                           .str("kind", "send")
                           .str("title", s.text("[sendgame_head]"))
                           .str("body", s.text("[sendgame_body]"))
                           .str("send", s.text("[sendgame_send]"))
                           .str("cancel", s.text("[cancel]"))
                           .str("senderLabel", s.text("[sendgame_sender]"))
                           .str("recipientLabel", s.text("[sendgame_recipient]"))
                           .str("sender", utf8(s.record_.userName))
                           .num("limit", online::dlg::addressLimit)
                           .done());
         }},
        {cmd::publisherPage,
         [](S& s) { s.request(Json().str("kind", "open").str("url", s.links().redirect("ovista")).done()); }},
        {cmd::clientPage,
         [](S& s) {
             s.request(Json().str("kind", "open").str("url", s.links().redirect("kelvara")).done());
         }},
        {cmd::highScores,
         [](S& s) { s.request(Json().str("kind", "open").str("url", s.links().scores()).done()); }},
        {cmd::musicOn, [](S& s) { s.menu_.musicOn = true; }},
        {cmd::musicOff, [](S& s) { s.menu_.musicOn = false; }},
        {cmd::soundEffectsOn, [](S& s) { s.menu_.soundEffectsOn = true; }},
        {cmd::soundEffectsOff, [](S& s) { s.menu_.soundEffectsOn = false; }},
        {cmd::english, [](S& s) { s.setLanguage(text::Language::English); }},
        {cmd::swedish, [](S& s) { s.setLanguage(text::Language::Swedish); }},
        {cmd::pause, [](S& s) { s.setHold(HoldPlayer, !(s.holds_ & HoldPlayer)); }},
        {cmd::musicLouder, [](S& s) { s.changeVolume(s.start_.musicVolume, volumeStep); }},
        {cmd::musicSofter, [](S& s) { s.changeVolume(s.start_.musicVolume, -volumeStep); }},
        {cmd::effectsLouder, [](S& s) { s.changeVolume(s.start_.effectsVolume, volumeStep); }},
        {cmd::effectsSofter, [](S& s) { s.changeVolume(s.start_.effectsVolume, -volumeStep); }},
        {cmd::mute,
         [](S& s) {
             s.muted_ = !s.muted_;
             s.applyVolumes();
         }},
    };
    return table;
}

// An id that is not in the table does nothing.
void Session::command(int id) {
    for (const Command& c : commands())
        if (c.id == id) return c.run(*this);
}

// `volume` refers to a field of start_, so settings() reports the new value. The clamp makes
// louder at 100 and softer at 0 do nothing.
void Session::changeVolume(int& volume, int delta) {
    volume = std::clamp(volume + delta, 0, 100);
    applyVolumes();
}

// Muting sends zero to the outputs and leaves the chosen volumes in start_, so they return when
// the sound does and can be changed meanwhile.
void Session::applyVolumes() {
    song_.setVolume(muted_ ? 0 : start_.musicVolume);
    menu_.effectsVolume = muted_ ? 0 : start_.effectsVolume;
}

// New texts are used from the next lookup on; labels the page already has stay in the old language
// until it asks again.
void Session::setLanguage(text::Language language) {
    start_.language = static_cast<std::int32_t>(language);
    if (language == text::Language::English)
        texts_.loadEnglish();
    else
        texts_.loadSwedish();
    menu_.englishQuiz = language == text::Language::English;
}

// Menus and buttons come from the desktop's templates, and the ids sent here are the ones
// command() takes back.
std::string Session::labels() const {
    std::string menus = "[";
    for (const text::MenuBarItemTemplate& bar : text::menu128Template) {
        if (bar.items.empty()) continue;
        std::string items = "[";
        for (const text::MenuItemTemplate& item : bar.items) {
            if (!inPage(item.commandId)) continue;
            items += (items.size() > 1 ? "," : "") +
                     Json().num("id", item.commandId).str("text", utf8(texts_.lookup(item.key))).done();
        }
        if (items.size() == 1) continue;  // a menu of the desktop's window alone
        menus += (menus.size() > 1 ? "," : "") +
                 Json().str("text", utf8(texts_.lookup(bar.text))).raw("items", items + "]").done();
    }
    std::string buttons = "[";
    for (const text::ButtonTemplate& b : text::buttonColumn)
        buttons += (buttons.size() > 1 ? "," : "") +
                   Json()
                       .num("id", b.commandId)
                       .str("text", b.key.empty() ? std::string() : utf8(texts_.lookup(b.key)))
                       .num("height", b.height)
                       .done();
    namespace cmd = text::command;
    // Exactly one id from each of the three pairs is written, so the list is never empty and the
    // two additions below can start with a comma.
    std::string checked = "[";
    for (int id : {menu_.musicOn ? cmd::musicOn : cmd::musicOff,
                   menu_.soundEffectsOn ? cmd::soundEffectsOn : cmd::soundEffectsOff,
                   texts_.language() == text::Language::Swedish ? cmd::swedish : cmd::english})
        checked += (checked.size() > 1 ? "," : "") + std::to_string(id);
    if (holds_ & HoldPlayer) checked += "," + std::to_string(cmd::pause);
    if (muted_) checked += "," + std::to_string(cmd::mute);
    // The items that carry a check mark on the desktop, checked or not.
    std::string checkable = "[";
    for (int id : {cmd::musicOn, cmd::musicOff, cmd::soundEffectsOn, cmd::soundEffectsOff, cmd::english,
                   cmd::swedish, cmd::pause, cmd::mute})
        checkable += (checkable.size() > 1 ? "," : "") + std::to_string(id);
    return Json()
        .raw("menus", menus + "]")
        .raw("buttons", buttons + "]")
        .raw("checked", checked + "]")
        .raw("checkable", checkable + "]")
        .str("pause", text("[txt_pause]"))
        .str("music", text("[note_music]") + " " + std::to_string(start_.musicVolume) + " %")
        .str("effects", text("[note_effects]") + " " + std::to_string(start_.effectsVolume) + " %")
        .str("muted", text(muted_ ? "[note_muted]" : "[note_unmuted]"))
        .str("lang", texts_.language() == text::Language::Swedish ? "sv" : "en")
        .done();
}

// What the page stores and gives back to kes_play_open. The time is the full total, so it replaces
// the stored value: 100 from before and 20 from this run give 120. The machine identity is
// included because it may have been made in this session.
std::string Session::settings() const {
    // Added as unsigned numbers: the total wraps like the 32-bit value it is stored as.
    const auto total =
        static_cast<std::uint32_t>(start_.playTime) + static_cast<std::uint32_t>(play_.runPlayTime);
    return Json()
        .num("language", start_.language)
        .num("hasDisplayedInstructions", start_.rulesShown ? 1 : 0)
        .num("time", static_cast<std::int32_t>(total))
        .num("musicVolume", start_.musicVolume)
        .num("effectsVolume", start_.effectsVolume)
        .num("mute", muted_ ? 1 : 0)
        .str("lastLogin", utf8(start_.lastLogin))
        .str("machineId", start_.machineId)
        .done();
}

// Taken from the 8-bit frame and the palette it asks for, not from the converted picture, so it
// does not depend on whether the last tick was presented.
std::uint64_t Session::frameDigest() const { return sim::frameDigest(frame_, frame_.requestedPalette()); }

}  // namespace platform::web
