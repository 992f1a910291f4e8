// The send-game dialog.
#include "online/send_game_dialog.h"

#include "online/dialog_templates.h"
#include "online/link_addresses.h"
#include "online/message_texts.h"
#include "online/web_links.h"
#include "text/text_table.h"

namespace online {

// Runs the dialog that sends the game to a friend. init fills in the texts and the suggested
// sender; command then handles the buttons, checking both addresses before WebLinks opens the web
// service's page in the browser. A Yes/No box afterwards decides whether the dialog stays for
// another recipient. What the player types lives only in the dialog's controls and is read afresh
// at each Send.
SendGameDialog::SendGameDialog(const text::TextTable& text, const RegistrationRecord& record, WebLinks& links,
                               platform::DialogHost& dialogs)
    : text_(text), record_(record), links_(links), dialogs_(dialogs) {}

void SendGameDialog::init(platform::DialogContext& dialog) {
    dialog.setTitle(text_.lookup("[sendgame_head]"));
    dialog.setControlText(dlg::sendBody, text_.lookup("[sendgame_body]"));
    dialog.setControlText(dlg::sendSend, text_.lookup("[sendgame_send]"));
    dialog.setControlText(dlg::sendCancel, text_.lookup("[cancel]"));
    dialog.setControlText(dlg::sendSenderGroup, text_.lookup("[sendgame_sender]"));
    dialog.setControlText(dlg::sendRecipientGroup, text_.lookup("[sendgame_recipient]"));
    dialog.setControlText(dlg::sendSender, record_.userName);
    dialog.setControlText(dlg::sendRecipient, "");
    dialog.setControlText(dlg::sendError, "");
}

void SendGameDialog::command(platform::DialogContext& dialog, int id) {
    if (id == dlg::sendCancel) {
        dialog.end(0);
        return;
    }
    if (id != dlg::sendSend) return;
    // Both texts are cut before the check, so the strings tested are exactly those passed on.
    std::string sender = dialog.controlText(dlg::sendSender).substr(0, dlg::addressLimit);
    std::string recipient = dialog.controlText(dlg::sendRecipient).substr(0, dlg::addressLimit);
    // The web service cannot answer the player about a bad address, so it is refused here.
    if (!looksLikeAddress(sender) || !looksLikeAddress(recipient)) {
        // With both addresses bad, the sender is reported first; the recipient's turn comes at the
        // next Send.
        bool senderBad = !looksLikeAddress(sender);
        dialog.setControlText(dlg::sendError,
                              text_.lookup(senderBad ? "[sendgame_err_sender]" : "[sendgame_err_recipient]"));
        dialog.setFocus(senderBad ? dlg::sendSender : dlg::sendRecipient);
        return;
    }
    // Removes the complaint left by an earlier refused Send.
    dialog.setControlText(dlg::sendError, "");
    // sendGame reports nothing back, so the box below appears even when no browser could be
    // started.
    links_.sendGame(WebLinks::gameId, sender, recipient);
    platform::MessageAnswer answer =
        dialogs_.messageBox(text_.lookup("[sent_body]"), text_.lookup("[sent_head]"),
                            platform::MessageButtons::YesNo, messageTexts(text_));
    if (answer == platform::MessageAnswer::No) dialog.end(0);
    dialog.setControlText(dlg::sendRecipient, "");
}

// Static, so it can be asked without a dialog; a change to looksLikeMailAddress also changes what
// Send accepts.
bool SendGameDialog::looksLikeAddress(std::string_view text) { return looksLikeMailAddress(text); }

}  // namespace online
