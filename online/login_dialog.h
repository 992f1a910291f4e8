// Dialog 131: the publisher's login, and the registration of the best score with it. The attempt
// runs on a worker thread while the dialog stays open: the window keeps painting, Cancel gives
// the attempt up at once, and a failure is told on one line under the fields.
#pragma once

#include <cstdint>
#include <string>

#include "online/login_outcome.h"
#include "online/registration_record.h"
#include "platform/dialog_host.h"
#include "platform/store.h"

namespace text {
class TextTable;
}

namespace online {

class MachineIdentity;
class RegistrationAttempt;
class WebLinks;

class LoginDialog : public platform::DialogProcedure {
public:
    // Everything is owned by OnlineServices or the main loop and outlives the dialog.
    struct Parts {
        const text::TextTable& text;
        RegistrationRecord& record;
        const ScoreContext& scores;
        MachineIdentity& identity;
        RegistrationAttempt& attempt;  // outlives the dialog: a cancelled attempt winds down on its own
        WebLinks& links;
        platform::DialogHost& dialogs;
        platform::Store& settings;  // "lastLogin" after a recorded score
    };

    explicit LoginDialog(const Parts& parts);

    // How often the dialog looks whether the attempt under way has finished.
    static constexpr int pollMs = 50;

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;
    void tick(platform::DialogContext& dialog) override;

    // The one line under the fields for an outcome the dialog does not act on otherwise, in the
    // loaded language: no connection, no answer in time, or the server's error with its code.
    static std::string failureLine(const text::TextTable& text, std::int32_t resultCode);

    // What became of the score once the dialog has closed: Cancelled until an answer came.
    const LoginOutcome& outcome() const { return outcome_; }

private:
    void submit(platform::DialogContext& dialog);
    void finish(platform::DialogContext& dialog, const RegistrationRecord& outcome);
    void storeLastLogin();

    Parts p_;
    LoginOutcome outcome_;
};

}  // namespace online
