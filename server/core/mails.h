// The mails the service sends, written in one place.
#pragma once

#include <string>

#include "server/core/mailer.h"

namespace server::mails {

// The one-time code that sets a new password at `publicUrl`/password.
Mail passwordCode(const std::string& to, const std::string& code, const std::string& publicUrl);

// A player's word to a friend about the game: `from` is the player's checked address.
Mail sendGame(const std::string& to, const std::string& from, const std::string& publicUrl);

}  // namespace server::mails
