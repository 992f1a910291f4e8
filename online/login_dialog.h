// Dialog 131: the publisher's login, and the registration of the best score with it.
#pragma once

#include "online/registration_record.h"
#include "platform/dialog_host.h"
#include "platform/store.h"
#include "platform/timer.h"
#include "scene/counter.h"

namespace text {
class TextTable;
}

namespace online {

class ScoreRegistration;
class WebLinks;
struct ScoreContext;

class LoginDialog : public platform::DialogProcedure {
public:
    // Everything is owned by OnlineServices or the main loop and outlives the dialog.
    struct Parts {
        const text::TextTable& text;
        RegistrationRecord& record;
        scene::Counter& bestScore;
        const ScoreContext& scores;
        ScoreRegistration& registration;
        WebLinks& links;
        platform::DialogHost& dialogs;
        platform::Store& settings;  // "lastLogin" after a recorded score
        platform::Timer& timer;
    };

    explicit LoginDialog(const Parts& parts);

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

private:
    void submit(platform::DialogContext& dialog);
    void storeLastLogin();

    Parts p_;
};

}  // namespace online
