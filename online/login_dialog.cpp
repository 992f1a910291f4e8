// The login-and-register dialog.
#include "online/login_dialog.h"

#include <optional>

#include "online/dialog_templates.h"
#include "online/machine_identity.h"
#include "online/message_texts.h"
#include "online/online_services.h"
#include "online/registration_attempt.h"
#include "text/text_table.h"

namespace online {

// Runs the login dialog around one registration attempt at a time: it fills the fields from the
// shared record, hands the typed login and the best score's data to a worker thread, then looks
// for the result on the dialog's ticker. Control goes from OK through submit() and tick() to
// finish(), after which OK can start another round if the dialog is still open. The record
// outlives the dialog, so a login typed here is offered again next time, while outcome_ belongs to
// this one dialog and is read once it has closed.
LoginDialog::LoginDialog(const Parts& parts) : p_(parts) {}

void LoginDialog::init(platform::DialogContext& dialog) {
    const text::TextTable& t = p_.text;
    dialog.setTitle(t.lookup("[reg_head_begin]") + std::to_string(p_.scores.bestScore) +
                    t.lookup("[reg_head_end]"));
    dialog.setControlText(dlg::loginBody, t.lookup("[reg_body]"));
    dialog.setControlText(dlg::loginUser, p_.record.userName);
    dialog.setControlText(dlg::loginPassword, p_.record.password);
    dialog.setControlText(dlg::loginOk, t.lookup("[ok]"));
    dialog.setControlText(dlg::loginCancel, t.lookup("[cancel]"));
    dialog.setControlText(dlg::loginNewUser, t.lookup("[reg_newuser_btn]"));
    dialog.setControlText(dlg::loginUserGroup, t.lookup("[reg_user_grp]"));
    dialog.setControlText(dlg::loginPasswordGroup, t.lookup("[reg_passwd_grp]"));
    dialog.setControlText(dlg::loginError, "");
    // The focus goes to the first field still empty; with both known from the record it goes to
    // OK, so the player can send at once.
    if (p_.record.userName.empty())
        dialog.setFocus(dlg::loginUser);
    else if (p_.record.password.empty())
        dialog.setFocus(dlg::loginPassword);
    else
        dialog.setFocus(dlg::loginOk);
}

void LoginDialog::command(platform::DialogContext& dialog, int id) {
    switch (id) {
    case dlg::loginOk:
        // One attempt at a time: OK while sending does nothing.
        if (!p_.attempt.running()) submit(dialog);
        break;
    case dlg::loginCancel:
        // With nothing running this call returns at once, so an idle dialog closes the same way.
        // outcome_ is left alone: it stays Cancelled if no answer came, but remains Refused if an
        // earlier OK in this dialog was turned down.
        p_.attempt.cancel();
        dialog.setTicker(0);
        dialog.end(0);
        break;
    case dlg::loginNewUser:
        // The page's address goes through the internet library, which the attempt is using.
        if (!p_.attempt.running()) p_.links.openInBrowser(p_.links.redirectAddress("new_user"));
        break;
    default: break;
    }
}

// The typed login goes into the record before it is checked. A missing name or password therefore
// ends here with nothing sent and no ticker set, yet the record keeps what was typed.
void LoginDialog::submit(platform::DialogContext& dialog) {
    RegistrationRecord& r = p_.record;
    r.userName = dialog.controlText(dlg::loginUser).substr(0, dlg::userNameLimit);
    r.password = dialog.controlText(dlg::loginPassword).substr(0, dlg::passwordLimit);
    if (r.userName.empty() || r.password.empty()) return;

    r.score = p_.scores.bestScore;
    r.gameTime = static_cast<std::int32_t>(p_.scores.bestScoreTime);
    r.replayFile = p_.scores.replayFile;
    // Added as unsigned because a signed sum past 2147483647 would be undefined behaviour; one
    // millisecond more than that wraps to -2147483648 instead.
    r.totalTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(p_.scores.storedPlayTime) +
                                            static_cast<std::uint32_t>(p_.scores.runPlayTime));
    dialog.setControlText(dlg::loginOk, p_.text.lookup("[reg_sending_btn]"));
    dialog.setControlText(dlg::loginError, "");

    // The identity lives in the settings store, which only the main thread touches.
    p_.identity.ensure();
    p_.attempt.start(r);
    // start() has already copied the record for the worker, so this zero does not reach the
    // attempt. Another OK takes the score from p_.scores again.
    r.score = 0;
    dialog.setTicker(pollMs);
}

// takeOutcome() gives nothing while the worker is busy, and gives an outcome only once; taking it
// also ends running(), which lets OK and the new-user button work again. The ticker stops before
// finish() because that may open a message box; the next submit() sets it again.
void LoginDialog::tick(platform::DialogContext& dialog) {
    std::optional<RegistrationRecord> outcome = p_.attempt.takeOutcome();
    if (!outcome) return;
    dialog.setTicker(0);
    finish(dialog, *outcome);
}

void LoginDialog::finish(platform::DialogContext& dialog, const RegistrationRecord& outcome) {
    RegistrationRecord& r = p_.record;
    // What the attempt learnt; the login and the score data stay as the player left them.
    r.resultCode = outcome.resultCode;
    r.message = outcome.message;
    r.version = outcome.version;
    r.loginCode = outcome.loginCode;
    outcome_.resultCode = r.resultCode;
    // Refused is the starting assumption for every answer; only the two recorded codes below
    // change it.
    outcome_.kind = LoginOutcome::Kind::Refused;

    if (r.version > 1) {
        p_.links.openInBrowser(p_.links.versionAddress(r.version));
        dialog.end(0);
    }
    switch (r.resultCode) {
    case resultcode::libraryMissing:
        dialog.setControlText(dlg::loginOk, p_.text.lookup("[reg_again_btn]"));
        dialog.setControlText(dlg::loginError, p_.text.lookup("[reg_err_library]"));
        p_.links.openInBrowser(p_.links.libraryAddress());
        break;
    case resultcode::unknownUser:
        dialog.setControlText(dlg::loginOk, p_.text.lookup("[reg_again_btn]"));
        dialog.setControlText(dlg::loginError, p_.text.lookup("[reg_err_unknown]"));
        p_.links.openInBrowser(p_.links.redirectAddress("new_user"));
        break;
    case resultcode::wrongPassword:
        dialog.setControlText(dlg::loginOk, p_.text.lookup("[reg_again_btn]"));
        dialog.setControlText(dlg::loginError, p_.text.lookup("[reg_err_password]"));
        p_.links.openInBrowser(p_.links.passwordAddress(r.userName));
        break;
    case resultcode::recorded:
    case resultcode::recordedToo: {
        outcome_.kind = LoginOutcome::Kind::Registered;
        platform::MessageAnswer answer =
            p_.dialogs.messageBox(p_.text.lookup("[regok_body]"), p_.text.lookup("[regok_head]"),
                                  platform::MessageButtons::OkCancel, messageTexts(p_.text));
        // Stored whichever button closed the message box: the answer decides only whether the user
        // page opens.
        storeLastLogin();
        if (answer == platform::MessageAnswer::Ok)
            p_.links.openUserPage(WebLinks::gameId, r.userName, r.loginCode);
        dialog.end(0);
        break;
    }
    default:
        // A failure or an answer not understood: say which, and let OK try again.
        dialog.setControlText(dlg::loginOk, p_.text.lookup("[ok]"));
        dialog.setControlText(dlg::loginError, failureLine(p_.text, r.resultCode));
        break;
    }
}

// Sorts a code into one of three texts. For example, 12028 is the time-out, 12007 (12000 + 7) is
// in the list and reads as no connection, and 404 matches neither, so it gives the server text
// followed by "(404)".
std::string LoginDialog::failureLine(const text::TextTable& text, std::int32_t code) {
    using namespace resultcode;
    if (code == timedOut) return text.lookup("[reg_err_timeout]");
    // The library's errors of reaching the server: host not found, no connection, a connection
    // that broke, a score host that is not a host name.
    constexpr std::int32_t unreachable[] = {3, 5, 6, 7, 35, 55, 56};
    for (std::int32_t n : unreachable)
        if (code == transportBase + n) return text.lookup("[reg_err_noconnection]");
    return text.lookup("[reg_err_server]") + " (" + std::to_string(code) + ")";
}

void LoginDialog::storeLastLogin() {
    const std::string& name = p_.record.userName;
    platform::StoredValue value{platform::ValueType::Text,
                                std::vector<std::uint8_t>(name.begin(), name.end())};
    // The stored text carries a closing zero byte, so a name of three characters takes four bytes.
    value.data.push_back(0);
    p_.settings.write(OnlineServices::settingsKey, OnlineServices::lastLoginName, value);
}

}  // namespace online
