// Dialog 135: "register your score?" after a game that beat the best score.
#pragma once

#include "platform/dialog_host.h"

namespace text {
class TextTable;
}

namespace online {

class RegisterQueryDialog : public platform::DialogProcedure {
public:
    // The text table is not owned and must outlive the dialog.
    explicit RegisterQueryDialog(const text::TextTable& text);

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

    // Whether the dialog ended with Yes.
    bool answeredYes() const { return answeredYes_; }

private:
    const text::TextTable& text_;
    bool answeredYes_ = false;
};

}  // namespace online
