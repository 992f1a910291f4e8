// Dialog 393: send the game to a friend through the publisher's web service.
#pragma once

#include <string_view>

#include "online/registration_record.h"
#include "platform/dialog_host.h"

namespace text {
class TextTable;
}

namespace online {

class WebLinks;

class SendGameDialog : public platform::DialogProcedure {
public:
    // None owned; all outlive the dialog. The record's user name is offered as the sender.
    SendGameDialog(const text::TextTable& text, const RegistrationRecord& record, WebLinks& links,
                   platform::DialogHost& dialogs);

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

    // What the dialog takes for an e-mail address: something, an '@', something, and no blank
    // or control character anywhere.
    static bool looksLikeAddress(std::string_view text);

private:
    const text::TextTable& text_;
    const RegistrationRecord& record_;
    WebLinks& links_;
    platform::DialogHost& dialogs_;
};

}  // namespace online
