// The info box (dialog 129): a title and a long text, closed only by its OK button.
#pragma once

#include <optional>
#include <string>

#include "platform/dialog_host.h"

namespace text {
class TextTable;
}

namespace shell {

// Template 129, 217 x 108 dialog units: OK (id 1, default) and the read-only text box 1007.
platform::DialogTemplate infoBoxTemplate();

inline constexpr int infoOkButton = 1;
inline constexpr int infoTextBox = 1007;

// Shows `head` as the title and `body` in the text box when they are set; OK clears both and
// closes. Escape and the close box do nothing. The texts and the table must outlive the run.
class InfoBox : public platform::DialogProcedure {
public:
    InfoBox(std::optional<std::string>& head, std::optional<std::string>& body, const text::TextTable& texts)
        : head_(head), body_(body), texts_(texts) {}

    void init(platform::DialogContext& dialog) override;
    void command(platform::DialogContext& dialog, int id) override;

private:
    std::optional<std::string>& head_;
    std::optional<std::string>& body_;
    const text::TextTable& texts_;
};

}  // namespace shell
