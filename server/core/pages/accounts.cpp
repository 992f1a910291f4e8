// The account pages: signing up, logging in, setting a new password.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

std::string problemLine(const std::string& problem) {
    return problem.empty() ? std::string() : "<p class=\"error\">" + escapeHtml(problem) + "</p>";
}

std::string passwordRequestForm(const std::string& email, const std::string& note, const std::string& csrf) {
    return note + "<form method=\"post\" action=\"/password\">" + hidden(csrf, "csrf") +
           hidden("send", "action") +
           field("E-mail address", "email", "email", email, "required maxlength=\"64\"") +
           "<button type=\"submit\">Mail me a code</button></form>";
}

std::string passwordSetForm(const std::string& email, const std::string& note, const std::string& csrf) {
    return note + "<form method=\"post\" action=\"/password\">" + hidden(csrf, "csrf") +
           hidden("set", "action") +
           field("E-mail address", "email", "email", email, "required maxlength=\"64\"") +
           field("Code from the mail", "code", "text", {}, "required autocomplete=\"one-time-code\"") +
           field("New password (8 to 16 characters)", "password", "password", {},
                 "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
           "<button type=\"submit\">Set password</button></form>";
}

std::string passwordBody(const PasswordPage& v) {
    using Shows = PasswordPage::Shows;
    switch (v.shows) {
    case Shows::ask:
        return passwordRequestForm(v.email,
                                   "<p>We mail a one-time code to the address; with it you set a new "
                                   "password here.</p>",
                                   v.csrf);
    case Shows::badAddress:
        return passwordRequestForm(
            v.email, "<p class=\"error\">That does not look like an e-mail address.</p>", v.csrf);
    case Shows::codeSent:
        return passwordSetForm(
            v.email, "<p class=\"note\">If that address has an account, a code is on its way.</p>", v.csrf);
    case Shows::badPassword: return passwordSetForm(v.email, problemLine(v.problem), v.csrf);
    case Shows::wrongCode:
        return passwordSetForm(v.email, "<p class=\"error\">That code is wrong or has expired.</p>", v.csrf);
    case Shows::busy: return "<p class=\"error\">The server is busy.</p>";
    case Shows::noMail:
        return "<p class=\"error\">This server cannot send mail. Please ask its operator for help.</p>";
    case Shows::done:
        return "<p class=\"note\">Your new password is set. Register your score from the game with it.</p>";
    }
    return {};
}

}  // namespace

std::string render(const SignUpForm& v) {
    std::string body = problemLine(v.problem);
    body +=
        "<p>One account for the high-score list. Your e-mail address is your user name in the game; "
        "only its first part is shown on the list.</p>"
        "<form method=\"post\" action=\"/signup\">" +
        hidden(v.csrf, "csrf") +
        field("E-mail address", "email", "email", v.email,
              "required maxlength=\"64\" autocomplete=\"username\"") +
        field("Password (8 to 16 characters)", "password", "password", {},
              "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
        field("Class code (if your school gave you one)", "class", "text", v.classCode, "maxlength=\"16\"") +
        "<button type=\"submit\">Create account</button></form>";
    return layout("Sign up", body);
}

std::string render(const Welcome& v) {
    return layout("Welcome",
                  "<p class=\"note\">Your account <b>" + escapeHtml(v.email) +
                      "</b> is ready.</p><p>Go back to the game, register your score with this address and "
                      "password, and find yourself on <a href=\"/scores\">the high-score list</a>.</p>");
}

std::string render(const LogInForm& v) {
    std::string body =
        v.linkExpired ? "<p class=\"error\">That link has expired or was used already.</p>" : "";
    body += problemLine(v.problem);
    body +=
        "<p>Log in to see your scores and your place.</p><form method=\"post\" action=\"/user/login\">" +
        hidden(v.csrf, "csrf") +
        field("E-mail address", "email", "email", v.email,
              "required maxlength=\"64\" autocomplete=\"username\"") +
        field("Password", "password", "password", {},
              "required maxlength=\"16\" autocomplete=\"current-password\"") +
        "<button type=\"submit\">Log in</button></form><p>No account yet? <a href=\"/signup\">Sign up</a>. "
        "Forgot the password? <a href=\"/password\">Set a new one</a>.</p>";
    return layout("Log in", body);
}

std::string render(const PasswordPage& v) { return layout("New password", passwordBody(v)); }

}  // namespace server::pages
