// The password code mail and the send-game mail.
#include "server/core/mails.h"

namespace server::mails {

// Builds the mail in the one language given. `publicUrl` must come without a trailing slash, since
// the path is appended with its own.
Mail passwordCode(const std::string& to, const std::string& code, const std::string& publicUrl,
                  Language language) {
    auto say = [language](const char* key) { return siteText(language, key); };
    std::string enter = say("mail.codeEnter");
    // The text under mail.codeEnter must contain "{}" in every language: without it find returns
    // npos and replace throws std::out_of_range. Only the first "{}" is replaced.
    enter.replace(enter.find("{}"), 2, publicUrl + "/password");
    return {to, say("mail.codeSubject"),
            say("mail.codeAsked") + "\n\n" + say("mail.code") + " " + code + "\n\n" + enter + "\n"};
}

// Takes no language, so the body says everything twice, in English and then in Swedish, each half
// with its own opt-out link. `from` is copied into both halves as it stands.
Mail sendGame(const std::string& to, const std::string& from, const std::string& publicUrl,
              const std::string& optOutCode) {
    // The code enters the query without URL escaping, so it must hold only characters that are
    // plain there, as hexadecimal digits are.
    const std::string optOut = publicUrl + "/optout?code=" + optOutCode;
    return {to, "Kelvara Energy Saver: a game for you / ett spel till dig",
            "Hello,\n\n"
            "A player of Kelvara Energy Saver, who gave the address " +
                from +
                ", asked us to tell you about the game: switch off the lights the tenants leave on, "
                "and stop Fiddler before he gets hurt.\n\n"
                "The game and the high-score list: " +
                publicUrl +
                "/\n\n"
                "To get no such mail again: " +
                optOut +
                "\n\n"
                "--\n\n"
                "Hej!\n\n"
                "En spelare av Kelvara Energy Saver, som angav adressen " +
                from +
                ", bad oss ber\u00e4tta om spelet: sl\u00e4ck lamporna som hyresg\u00e4sterna l\u00e4mnar "
                "t\u00e4nda, och stoppa Fiddler innan han skadar sig.\n\n"
                "Spelet och topplistan: " +
                publicUrl +
                "/\n\n"
                "Om du inte vill f\u00e5 fler s\u00e5dana brev: " +
                optOut + "\n"};
}

}  // namespace server::mails
