// The info box's template and procedure.
#include "shell/info_box.h"

#include "text/text_table.h"

namespace shell {

platform::DialogTemplate infoBoxTemplate() {
    platform::DialogTemplate t;
    t.resourceId = 129;
    t.width = 217;
    t.height = 108;
    platform::ControlTemplate ok;
    ok.id = infoOkButton;
    ok.kind = platform::ControlKind::PushButton;
    ok.x = 83, ok.y = 89, ok.width = 50, ok.height = 14;
    ok.text = "OK";
    ok.defaultButton = true;
    platform::ControlTemplate box;
    box.id = infoTextBox;
    box.kind = platform::ControlKind::Edit;
    box.x = 7, box.y = 5, box.width = 203, box.height = 76;
    box.multiLine = true;
    box.readOnly = true;
    box.verticalScroll = true;
    // The text box comes first in tab order so it can be scrolled with the keys at once.
    t.controls = {box, ok};
    return t;
}

void InfoBox::init(platform::DialogContext& dialog) {
    if (head_) dialog.setTitle(*head_);
    if (body_) dialog.setControlText(infoTextBox, *body_);
    dialog.setControlText(infoOkButton, texts_.lookup("[ok]"));
}

void InfoBox::command(platform::DialogContext& dialog, int id) {
    if (id != infoOkButton) return;
    head_.reset();
    body_.reset();
    dialog.end(0);
}

}  // namespace shell
