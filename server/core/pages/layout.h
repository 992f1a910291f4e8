// The pieces every page shares: one layout, the game's colours, no script.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/site_text.h"
#include "server/core/store.h"

namespace server::pages {

// `title` and `body` are HTML: the callers escape what they put in.
// `language`: of the frame around the body (the links, the switch to the other language).
std::string layout(std::string_view title, std::string_view body, Language language = Language::english);
std::string stylesheet();

// How a player appears in public: the address's local part and the domain's first letter.
std::string publicName(std::string_view email);
// A time as "2026-12-21 01:52 UTC".
std::string dateText(Millis at);

// The text of `key`, escaped for the page.
std::string say(Language language, std::string_view key);
// The same with each "{}" in it replaced, in order, by one of `html` (HTML already).
std::string sayWith(Language language, std::string_view key, std::initializer_list<std::string> html);

// The links to the pages before and after this one of a list: `prefix` is the list's address up
// to "page=", as HTML.
std::string pager(const std::string& prefix, std::int64_t page, std::int64_t pages,
                  Language language = Language::english);

// A table that folds on a phone into a block per row, each cell labelled by its column's header
// (data-label), so that no page scrolls sideways. Headers and cells are HTML.
class FoldTable {
public:
    struct Cell {
        std::string html;
        bool number = false;  // right-aligned while the table is wide
    };
    explicit FoldTable(std::vector<std::string> headers);
    void row(const std::vector<Cell>& cells, bool highlighted = false);
    std::string html() const { return html_ + "</table>\n"; }

private:
    std::vector<std::string> headers_;
    std::string html_;
};

// `unverifiedWhy`, when given, says for each entry that is not verified why not (plain text).
std::string scoreTable(const std::vector<ListEntry>& entries, std::int64_t highlightPlace = 0,
                       Language language = Language::english,
                       const std::vector<std::string>& unverifiedWhy = {});

// A labelled input of a form, its value escaped; `extra` is attributes as HTML.
std::string field(const char* label, const char* name, const char* type, const std::string& value = {},
                  const char* extra = "");
std::string hidden(const std::string& value, const std::string& name);

}  // namespace server::pages
