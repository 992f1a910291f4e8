// Dialog templates 131, 135 and 393 as data.
#include "online/dialog_templates.h"

#include <utility>
#include <vector>

namespace online {

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// Builds three dialog layouts as constant data for the code that opens the dialogs. Small helpers
// fill one control each: control() sets the fields that every kind shares, button() and edit()
// start from it, and textBox() starts from edit(). dialog() then joins the finished controls with
// the size and the close box. Each public function keeps its layout in a local static, built on
// the first call and handed out by reference from then on.
ControlTemplate control(int id, ControlKind kind, int x, int y, int w, int h, const char* text) {
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.width = w;
    c.height = h;
    c.text = text;
    return c;
}

// In each of the three templates one button passes isDefault: queryYes, loginOk and sendSend, the
// one that goes ahead.
ControlTemplate button(int id, int x, int y, int w, int h, const char* text, bool isDefault = false) {
    ControlTemplate c = control(id, ControlKind::PushButton, x, y, w, h, text);
    c.defaultButton = isDefault;
    return c;
}

// The field starts empty. The login fields get their limits from the dlg constants that
// LoginDialog::submit also cuts to, so a limit is changed there, not here.
ControlTemplate edit(int id, int x, int y, int w, int h, int maxLength, bool password = false) {
    ControlTemplate c = control(id, ControlKind::Edit, x, y, w, h, "");
    c.maxLength = maxLength;
    c.password = password;
    return c;
}

// A read-only text drawn on the dialog face, as the register question shows its explanation.
ControlTemplate textBox(int id, int x, int y, int w, int h) {
    ControlTemplate c = edit(id, x, y, w, h, 0);
    c.multiLine = true;
    c.readOnly = true;
    c.border = false;
    return c;
}

// The order of `controls` is kept as given, and loginTemplate depends on it for what lies beneath
// what and for the tab order.
DialogTemplate dialog(int resourceId, int width, int height, bool closeBox,
                      std::vector<ControlTemplate> controls) {
    DialogTemplate d;
    d.resourceId = resourceId;
    d.width = width;
    d.height = height;
    d.closeBox = closeBox;
    d.controls = std::move(controls);
    return d;
}

}  // namespace

const DialogTemplate& registerQueryTemplate() {
    // It comes up at a game over, while the player's fingers are still on the game's keys.
    static const DialogTemplate t = [] {
        DialogTemplate d = dialog(
            dlg::registerQuery, 182, 97, true,
            {textBox(dlg::queryBody, 7, 7, 168, 64), button(dlg::queryYes, 26, 76, 50, 14, "[yes]", true),
             button(dlg::queryNo, 101, 76, 50, 14, "[no]")});
        d.keyGuardMs = 500;
        return d;
    }();
    return t;
}

// Each field must stay inside its frame when moved: the user name spans 71 to 83 down the dialog
// within a frame from 61 to 90, the password 106 to 118 within 95 to 126. In the texts a \x escape
// swallows every hex digit that follows it; here the "n" and the "s" end it.
const DialogTemplate& loginTemplate() {
    // The explanation and the frames come first so that they lie beneath the fields they frame;
    // the fields and the buttons keep their tab order. The failure line under the fields pushes
    // the buttons 12 units down.
    static const DialogTemplate t = dialog(
        dlg::login, 200, 187, false,
        {
            control(dlg::loginBody, ControlKind::StaticText, 7, 7, 189, 47, "Static"),
            control(dlg::loginUserGroup, ControlKind::GroupBox, 7, 61, 189, 29,
                    "Anv\xE4ndernamn / Username (e-mail)"),
            control(dlg::loginPasswordGroup, ControlKind::GroupBox, 7, 95, 189, 31, "L\xF6senord / Password"),
            edit(dlg::loginUser, 11, 71, 179, 12, dlg::userNameLimit),
            edit(dlg::loginPassword, 12, 106, 178, 12, dlg::passwordLimit, true),
            control(dlg::loginError, ControlKind::StaticText, 7, 130, 189, 10, ""),
            button(dlg::loginOk, 7, 148, 108, 14, "OK", true),
            button(dlg::loginCancel, 126, 148, 70, 14, "Avbryt / Cancel"),
            button(dlg::loginNewUser, 7, 166, 189, 14, "Ny Anv\xE4ndare / New User"),
        });
    return t;
}

// The error line starts empty and has its own strip, 141 to 151, so a message covers neither the
// recipient's frame, which ends at 137, nor the buttons, which begin at 158.
const DialogTemplate& sendGameTemplate() {
    static const DialogTemplate t = dialog(
        dlg::sendGame, 186, 179, true,
        {
            control(dlg::sendBody, ControlKind::StaticText, 7, 7, 172, 66, "[sendgame_body]"),
            control(dlg::sendSenderGroup, ControlKind::GroupBox, 7, 77, 172, 28, "[sendgame_sender]"),
            edit(dlg::sendSender, 13, 88, 160, 12, dlg::addressLimit),
            control(dlg::sendRecipientGroup, ControlKind::GroupBox, 7, 109, 172, 28, "[sendgame_recipient]"),
            edit(dlg::sendRecipient, 13, 120, 160, 12, dlg::addressLimit),
            control(dlg::sendError, ControlKind::StaticText, 7, 141, 172, 10, ""),
            button(dlg::sendSend, 29, 158, 50, 14, "[sendgame_send]", true),
            button(dlg::sendCancel, 108, 158, 50, 14, "[cancel]"),
        });
    return t;
}

}  // namespace online
