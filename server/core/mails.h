// The mails the service sends, written in one place.
#pragma once

#include <string>

#include "server/core/mailer.h"
#include "server/core/site_text.h"

namespace server::mails {

// The one-time code that sets a new password at `publicUrl`/password, in the language of the
// page that asked for it.
Mail passwordCode(const std::string& to, const std::string& code, const std::string& publicUrl,
                  Language language = Language::english);

// A player's word to a friend about the game, in English and Swedish: a fixed text in which
// `from`, the player's checked address, is the only part the player chose, and never in a header.
// `optOutCode` makes the link that stops such mails to `to` for good.
Mail sendGame(const std::string& to, const std::string& from, const std::string& publicUrl,
              const std::string& optOutCode);

}  // namespace server::mails
