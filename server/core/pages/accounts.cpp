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
    auto say = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    std::string body = problemLine(v.problem);
    body += "<p>" + escapeHtml(say("signup.intro")) + "</p><form method=\"post\" action=\"/signup\">" +
            hidden(v.csrf, "csrf") +
            field(say("form.email"), "email", "email", v.email,
                  "required maxlength=\"64\" autocomplete=\"username\"") +
            field(say("signup.password"), "password", "password", {},
                  "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
            field(say("signup.class"), "class", "text", v.classCode, "maxlength=\"16\"") +
            "<button type=\"submit\">" + escapeHtml(say("signup.create")) + "</button></form>";
    return layout(escapeHtml(say("nav.signup")), body, v.language);
}

std::string render(const Welcome& v) {
    auto say = [&v](const char* key) { return escapeHtml(siteText(v.language, key)); };
    return layout(say("welcome.title"),
                  "<p class=\"note\">" + say("welcome.account") + " <b>" + escapeHtml(v.email) + "</b> " +
                      say("welcome.ready") + "</p><p>" + say("welcome.next") + " <a href=\"/\">" +
                      say("welcome.list") + "</a>.</p>",
                  v.language);
}

std::string render(const LogInForm& v) {
    auto say = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    std::string body =
        v.linkExpired ? "<p class=\"error\">" + escapeHtml(say("login.expired")) + "</p>" : std::string();
    body += problemLine(v.problem);
    body += "<p>" + escapeHtml(say("login.intro")) + "</p><form method=\"post\" action=\"/user/login\">" +
            hidden(v.csrf, "csrf") +
            field(say("form.email"), "email", "email", v.email,
                  "required maxlength=\"64\" autocomplete=\"username\"") +
            field(say("login.password"), "password", "password", {},
                  "required maxlength=\"16\" autocomplete=\"current-password\"") +
            "<button type=\"submit\">" + escapeHtml(say("login.button")) + "</button></form><p>" +
            escapeHtml(say("login.noAccount")) + " <a href=\"/signup\">" + escapeHtml(say("nav.signup")) +
            "</a>. " + escapeHtml(say("login.forgot")) + " <a href=\"/password\">" +
            escapeHtml(say("login.newOne")) + "</a>.</p>";
    return layout(escapeHtml(say("login.title")), body, v.language);
}

std::string render(const PasswordPage& v) { return layout("New password", passwordBody(v)); }

}  // namespace server::pages
