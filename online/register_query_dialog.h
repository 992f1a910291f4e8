// Dialog 135: "register your score?" after a game that beat the best score.
#pragma once

#include "platform/dialog_host.h"

namespace text {
class TextTable;
}

namespace online {

class RegisterQueryDialog : public platform::DialogProcedure {
public:
    // `registerRequested` is raised by Yes while `registerQueryRequested` holds; it belongs to
    // the game controller and outlives the dialog.
    RegisterQueryDialog(const text::TextTable& text, bool registerQueryRequested, bool& registerRequested);

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

private:
    const text::TextTable& text_;
    bool registerQueryRequested_;
    bool& registerRequested_;
};

}  // namespace online
