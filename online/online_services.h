// The online services as the main loop uses them: start-up preparation, the register question,
// the login-and-register dialog, the send-game dialog and the two web pages of the menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/endpoints.h"
#include "online/http_transport.h"
#include "online/login_outcome.h"
#include "online/machine_identity.h"
#include "online/registration_attempt.h"
#include "online/registration_record.h"
#include "online/score_form.h"
#include "online/score_registration.h"
#include "online/web_links.h"
#include "platform/browser.h"
#include "platform/dialog_host.h"
#include "platform/http.h"
#include "platform/store.h"
#include "platform/system_info.h"

namespace text {
class TextTable;
}

namespace online {

// The machine services the online part reaches; built by app/ (or a test), none owned.
struct OnlinePlatform {
    platform::HttpClient& http;
    platform::Browser& browser;
    platform::SystemInfo& system;
    platform::Store& store;  // the machine identity and the "lastLogin" setting
    platform::DialogHost& dialogs;
};

// One for the whole run, created by app/ before the main loop and living until it ends. It owns
// the registration record, whose check fields hold the best score's stored form for its owner
// (the main loop). Main thread only (a registration's worker thread excepted); the dialogs block
// the caller while they are open.
class OnlineServices {
public:
    // The key of the game's settings ("SOFTWARE\ovista\" and the title, spaces as underscores):
    // the main loop's settings and "lastLogin" both live under it.
    static constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";
    static constexpr const char* lastLoginName = "lastLogin";

    // The text table, the platform's services and the endpoints are not owned and must outlive
    // the services. The key is the build's (buildconfig::scrambleKey) outside tests.
    OnlineServices(const OnlinePlatform& platform, const text::TextTable& text, Endpoints endpoints,
                   const protocol::ScrambleKey& key);
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    // Start-up step 5: makes sure the machine identity exists, clears the record (version 1,
    // game id 23, empty user and password, score 0; the check fields are the best score's owner's),
    // then takes the stored "lastLogin" as the user name, cut to 128 characters.
    void prepareAtStartup();

    RegistrationRecord& record() { return record_; }

    // Dialog 135, run when a finished game beat the best score, which it names. Returns true for
    // Yes, false for No; Escape and the close box answer No. The caller re-bases and freezes the
    // game afterwards.
    bool runRegisterQuery(std::int32_t bestScore);

    // Dialog 131, run when registering was asked for and scores.bestScore > 0 (the caller checks).
    // Registers the best score with the typed login; a recorded score stores "lastLogin". The
    // attempt runs on a worker thread while the dialog stays open; the call returns when the
    // dialog closes, with what became of the score: a Registered one is the caller's to clear.
    LoginOutcome runLogin(const ScoreContext& scores);

    // Dialog 393: sends the game to friends through the publisher's web service. The caller
    // re-bases the game afterwards.
    void runSendGame();

    // Commands 40010 and 40009: the publisher's and the client's home pages.
    void openPublisherPage();
    void openClientPage();
    // The high-score list on the publisher's site.
    void openScoresPage();

    // The pieces, for kes-tool and tests.
    HttpTransport& transport() { return transport_; }
    MachineIdentity& identity() { return identity_; }
    ScoreRegistration& registration() { return registration_; }
    WebLinks& links() { return links_; }

private:
    OnlinePlatform platform_;
    const text::TextTable& text_;
    RegistrationRecord record_;
    HttpTransport transport_;
    MachineIdentity identity_;
    ScoreRegistration registration_;
    WebLinks links_;
    RegistrationAttempt attempt_{registration_};  // last: its worker uses the members above
};

}  // namespace online
