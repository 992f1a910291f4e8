// Dialog 135: "register your score?" after a game that beat the best score.
#pragma once

#include <cstdint>

#include "platform/dialog_host.h"

namespace text {
class TextTable;
}

namespace online {

class RegisterQueryDialog : public platform::DialogProcedure {
public:
    // The text table is not owned and must outlive the dialog. `score` is the score offered, which
    // the question names: after a registration it may be below the best of the run.
    RegisterQueryDialog(const text::TextTable& text, std::int32_t score);

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

    // Whether the dialog ended with Yes.
    bool answeredYes() const { return answeredYes_; }

private:
    const text::TextTable& text_;
    std::int32_t score_;
    bool answeredYes_ = false;
};

}  // namespace online
