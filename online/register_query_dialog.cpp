// The register question.
#include "online/register_query_dialog.h"

#include <string>

#include "online/dialog_templates.h"
#include "text/text_table.h"

namespace online {

// Asks whether to register a score and remembers only a Yes. The score is used for the text alone,
// and the answer is read through answeredYes() after the dialog has closed.
RegisterQueryDialog::RegisterQueryDialog(const text::TextTable& text, std::int32_t score)
    : text_(text), score_(score) {}

void RegisterQueryDialog::init(platform::DialogContext& dialog) {
    dialog.setControlText(dlg::queryYes, text_.lookup("[yes]"));
    dialog.setControlText(dlg::queryNo, text_.lookup("[no]"));
    dialog.setTitle(text_.lookup("[regquery_head]"));
    // The question, a blank line, then the label and number, so a score of 1200 ends the text with
    // " 1200".
    dialog.setControlText(dlg::queryBody, text_.lookup("[regquery_body]") + "\r\n\r\n" +
                                              text_.lookup("[regquery_score]") + " " +
                                              std::to_string(score_));
    dialog.setFocus(dlg::queryYes);
}

void RegisterQueryDialog::command(platform::DialogContext& dialog, int id) {
    // The close box and Escape (command 2) answer No, so the question never holds the player.
    if (id == dlg::queryYes) {
        answeredYes_ = true;
        dialog.end(0);
    } else if (id == dlg::queryNo || id == platform::cancelCommand) {
        // answeredYes_ keeps its initial false, which is the No.
        dialog.end(0);
    }
}

}  // namespace online
