// The register question.
#include "online/register_query_dialog.h"

#include "online/dialog_templates.h"
#include "text/text_table.h"

namespace online {

RegisterQueryDialog::RegisterQueryDialog(const text::TextTable& text) : text_(text) {}

void RegisterQueryDialog::init(platform::DialogContext& dialog) {
    dialog.setControlText(dlg::queryYes, text_.lookup("[yes]"));
    dialog.setControlText(dlg::queryNo, text_.lookup("[no]"));
    dialog.setTitle(text_.lookup("[regquery_head]"));
    dialog.setControlText(dlg::queryBody, text_.lookup("[regquery_body]"));
    dialog.setFocus(dlg::queryYes);
}

void RegisterQueryDialog::command(platform::DialogContext& dialog, int id) {
    // The close box and Escape (command 2) are no answer: the question waits for Yes or No.
    if (id == dlg::queryYes) {
        answeredYes_ = true;
        dialog.end(0);
    } else if (id == dlg::queryNo) {
        dialog.end(0);
    }
}

}  // namespace online
