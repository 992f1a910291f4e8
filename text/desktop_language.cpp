// The locale rule for the first language.
#include "text/desktop_language.h"

#include "text/text_table.h"

namespace text {

std::int32_t languageForLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    std::string_view chosen = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    return static_cast<std::int32_t>(chosen.starts_with("sv") ? Language::Swedish : Language::English);
}

}  // namespace text
