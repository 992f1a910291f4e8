// The pieces every page shares: one layout, the game's colours, no script.
#pragma once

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

// The links to the pages before and after this one of a list: `prefix` is the list's address up
// to "page=", as HTML.
std::string pager(const std::string& prefix, std::int64_t page, std::int64_t pages);

// `unverifiedWhy`, when given, says for each entry that is not verified why not (plain text).
std::string scoreTable(const std::vector<ListEntry>& entries, std::int64_t highlightPlace = 0,
                       Language language = Language::english,
                       const std::vector<std::string>& unverifiedWhy = {});

// A labelled input of a form, its value escaped; `extra` is attributes as HTML.
std::string field(const char* label, const char* name, const char* type, const std::string& value = {},
                  const char* extra = "");
std::string hidden(const std::string& value, const std::string& name);

}  // namespace server::pages
