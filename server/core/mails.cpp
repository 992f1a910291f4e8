// The password code mail and the send-game mail.
#include "server/core/mails.h"

namespace server::mails {

Mail passwordCode(const std::string& to, const std::string& code, const std::string& publicUrl) {
    return {to, "Your Kelvara Energy Saver password code",
            "Someone asked to set a new password for your Kelvara Energy Saver account.\n\n"
            "Your code: " +
                code + "\n\nEnter it at " + publicUrl +
                "/password within 30 minutes. If it was not you, ignore this mail.\n"};
}

Mail sendGame(const std::string& to, const std::string& from, const std::string& publicUrl) {
    return {to, from + " sends you Kelvara Energy Saver",
            "Hello,\n\n" + from +
                " plays Kelvara Energy Saver and thinks you would like it too: switch off\n"
                "the lights the tenants leave on, and stop Fiddler before he gets hurt.\n\n"
                "The game and the high-score list: " +
                publicUrl + "/\n"};
}

}  // namespace server::mails
