// The web site's texts in English and Swedish, as one table of keys, and the choice of language
// for a request: the switch's cookie when it was used, else the browser's Accept-Language.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "server/core/web.h"

namespace server {

enum class Language { english, swedish };

inline constexpr const char* languageCookie = "kes_lang";

// The text of `key` (UTF-8, plain text: the pages escape it); "?" when unknown, which a test of
// every page finds.
const std::string& siteText(Language language, std::string_view key);

// A text the server keeps in English (a replay's verdict) in `language`, by the table's "stored."
// patterns; as it is where none matches.
std::string storedText(Language language, std::string_view text);

// Whether the table has `key`: for a stored word (an audit action) that may have a text.
bool hasSiteText(std::string_view key);
// Every key with its two texts, for the tests that look for a page in the wrong language.
void forEachSiteText(
    const std::function<void(const char* key, const char* english, const char* swedish)>& each);

// `lang=sv|en` in the query, else the cookie, else the best of Accept-Language, else English.
Language chooseLanguage(const WebRequest& request);
// "en" or "sv", as HTML's lang attribute and the cookie hold it.
const char* languageCode(Language language);

}  // namespace server
