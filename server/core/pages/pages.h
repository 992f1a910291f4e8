// What each page shows, as data, and its HTML. The service's handlers fill a view; nothing but
// these files writes a page. Every text from a request or the store is escaped here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/pages/compete.h"
#include "server/core/store.h"

namespace server::pages {

// The high-score list, one page of it: by default verified scores only; every registered score
// one click away, each unverified one with why.
struct ScoreList {
    Language language = Language::english;
    bool verifiedOnly = true;
    std::int64_t players = 0;
    std::int64_t page = 1;
    std::int64_t pages = 1;
    std::vector<ListEntry> entries;
    std::vector<std::string> unverifiedWhy;  // with every score: one an entry, its kept verdict
};

// A signed-in player's page: their place among the neighbours on the list, and their own scores.
struct PlayerPage {
    std::string email;
    std::optional<std::int64_t> place;
    std::int64_t players = 0;
    std::vector<ListEntry> nearby;
    std::vector<OwnScore> own;
    std::string csrf;                  // the forms' token
    std::string hiddenReason;          // the desk's, when it keeps the player off every list
    std::vector<std::string> classes;  // "class, school"
    std::string classProblem;          // a key of the site's texts, after a code that was no good
    Language language = Language::english;
};

struct SignUpForm {
    std::string email;
    std::string problem;  // a key of the site's texts; empty for none
    std::string csrf;     // the form's token
    std::string classCode;
    Language language = Language::english;
};

struct Welcome {
    std::string email;
    Language language = Language::english;
};

struct LogInForm {
    std::string email;
    std::string problem;       // a key of the site's texts; empty for none
    bool linkExpired = false;  // a login code from the game that was no good
    std::string csrf;          // the form's token
    Language language = Language::english;
};

struct PasswordPage {
    enum class Shows {
        ask,          // the form that mails a code
        badAddress,   // that form again: the address is none
        codeSent,     // the form that sets the password with the code
        badPassword,  // that form again: `problem` says why
        wrongCode,    // that form again: the code is wrong or expired
        busy,         // the password could not be hashed
        noMail,       // the server has no mail program
        done,
    };
    Shows shows = Shows::ask;
    std::string email;
    std::string problem;  // a key of the site's texts, for badPassword
    std::string csrf;     // the forms' token
    Language language = Language::english;
};

struct SendGamePage {
    enum class Outcome {
        badAddresses,
        mailed,
        notMailed,
        kept,
        sentToday,  // the friend had an invitation today already
        optedOut,   // the friend asked for no invitations
    };
    Outcome outcome = Outcome::kept;
    std::string to;
    Language language = Language::english;
};

// The opt-out link of an invitation mail: a form that stops them for good, and its outcome.
struct OptOutPage {
    enum class Shows { ask, unknownLink, done };
    Shows shows = Shows::ask;
    std::string code;  // the link's, carried by the form
    std::string csrf;  // the form's token
};

struct VersionPage {
    std::int32_t current = 1;
    bool newerOut = false;  // the asking game is older than the current one
    Language language = Language::english;
};

struct LibraryPage {
    Language language = Language::english;
};
struct NotFound {
    Language language = Language::english;
};
struct TooMany {
    Language language = Language::english;
};

struct BadRequest {
    std::string why;  // a key of the site's texts
    Language language = Language::english;
};

// The page a redirect carries for clients that do not follow it.
struct Moved {
    std::string location;
    Language language = Language::english;
};

struct Stylesheet {};

// A kept recording's game, played in the page by the web edition's engine (watch.js), or a note
// that the viewer is not installed.
struct WatchPage {
    std::int64_t registrationId = 0;
    std::string email;
    std::int32_t score = 0;
    Millis at = 0;
    bool verified = false;
    bool engineInstalled = false;
    Language language = Language::english;
};

// A game without a kept recording, or none at all.
struct NoRecording {
    Language language = Language::english;
};

// The whole game in the page (play.js over the web edition's engine), or a note that the engine
// is not installed.
struct PlayPage {
    bool engineInstalled = false;
    Language language = Language::english;
};

std::string render(const ScoreList& view);
std::string render(const PlayerPage& view);
std::string render(const SignUpForm& view);
std::string render(const Welcome& view);
std::string render(const LogInForm& view);
std::string render(const PasswordPage& view);
std::string render(const SendGamePage& view);
std::string render(const OptOutPage& view);
std::string render(const VersionPage& view);
std::string render(const LibraryPage& view);
std::string render(const NotFound& view);
std::string render(const TooMany& view);
std::string render(const BadRequest& view);
std::string render(const Moved& view);
std::string render(const Stylesheet& view);
std::string render(const WatchPage& view);
std::string render(const NoRecording& view);
std::string render(const PlayPage& view);

}  // namespace server::pages
