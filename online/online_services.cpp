// The online services' entry points for the main loop.
#include "online/online_services.h"

#include "online/dialog_templates.h"
#include "online/login_dialog.h"
#include "online/register_query_dialog.h"
#include "online/send_game_dialog.h"
#include "text/text_table.h"

namespace online {

// Joins the record, the transport, the machine identity and the web links into the calls the main
// loop makes. prepareAtStartup() has to come before the dialogs, since it resets the record and
// supplies the remembered user name. Each dialog is then built for one call and run until it
// closes, and the login and send-game dialogs are given the same record_.
OnlineServices::OnlineServices(const OnlinePlatform& platform, const text::TextTable& text,
                               Endpoints endpoints, const protocol::ScrambleKey& key)
    : platform_(platform),
      text_(text),
      transport_(platform.http, endpoints.scoreHost),
      identity_(platform.store, platform.system),
      registration_(transport_, identity_, platform.system, key),
      links_(endpoints, transport_, identity_, platform.browser, platform.dialogs, text) {}

void OnlineServices::prepareAtStartup() {
    identity_.ensure();
    record_.userName.clear();
    record_.password.clear();
    record_.score = 0;
    record_.gameTime = 0;
    record_.totalTime = 0;
    record_.tampered = false;
    record_.resultCode = 0;
    record_.message.clear();
    record_.loginCode.clear();
    // 1 is the neutral value: the login dialog opens the version page only for a number above it.
    record_.version = 1;
    record_.gameId = WebLinks::gameId;
    record_.reservedNumber = 0;
    record_.reservedText1.clear();
    record_.reservedText2.clear();
    record_.reservedText3.clear();

    // As the settings store reads texts.
    std::optional<platform::StoredValue> stored = platform_.store.read(settingsKey, lastLoginName);
    // Without a stored name, or with a value textOf() cannot turn into text, the user name stays
    // empty and the login dialog starts in that field.
    if (!stored) return;
    if (std::optional<std::string> name = platform::textOf(*stored))
        record_.userName = name->substr(0, RegistrationRecord::userNameCapacity);
}

bool OnlineServices::runRegisterQuery(std::int32_t bestScore) {
    RegisterQueryDialog dialog(text_, bestScore);
    platform_.dialogs.run(registerQueryTemplate(), dialog);
    return dialog.answeredYes();
}

LoginOutcome OnlineServices::runLogin(const ScoreContext& scores) {
    // The braces fill LoginDialog::Parts by position, so their order must follow its fields.
    LoginDialog dialog(
        {text_, record_, scores, identity_, attempt_, links_, platform_.dialogs, platform_.store});
    platform_.dialogs.run(loginTemplate(), dialog);
    return dialog.outcome();
}

void OnlineServices::runSendGame() {
    SendGameDialog dialog(text_, record_, links_, platform_.dialogs);
    platform_.dialogs.run(sendGameTemplate(), dialog);
}

void OnlineServices::openPublisherPage() { links_.openInBrowser(links_.redirectAddress("ovista")); }

void OnlineServices::openClientPage() { links_.openInBrowser(links_.redirectAddress("kelvara")); }

void OnlineServices::openScoresPage() { links_.openInBrowser(links_.scoresAddress()); }

}  // namespace online
