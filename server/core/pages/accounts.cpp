// The account pages: signing up, logging in, setting a new password.
#include "server/core/pages/layout.h"
#include "server/core/pages/pages.h"
#include "server/core/web.h"

namespace server::pages {

namespace {

// `problem` is a key of the site's texts; empty for none.
std::string problemLine(Language language, const std::string& problem) {
    // An empty key gives an empty string, so callers can add the result to a page without testing
    // it first. The text needs no further escaping, as say has done it.
    return problem.empty() ? std::string() : "<p class=\"error\">" + say(language, problem) + "</p>";
}

// Both password forms post to /password, so the hidden action field tells them apart: this one
// sends "send" with the address, passwordSetForm sends "set" with the code and the new password.
// The note goes in front of the form unchanged and must already be finished HTML.
std::string passwordRequestForm(const PasswordPage& v, const std::string& note) {
    auto label = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    return note + "<form method=\"post\" action=\"/password\">" + hidden(v.csrf, "csrf") +
           hidden("send", "action") +
           field(label("form.email"), "email", "email", v.email, "required maxlength=\"64\"") +
           "<button type=\"submit\">" + say(v.language, "password.mailCode") + "</button></form>";
}

// The address is filled in again from v.email, while the code and the new password start empty, so
// after a wrong code both have to be typed again. The limits of 8 to 16 characters are the same as
// in the sign-up form; change them together.
std::string passwordSetForm(const PasswordPage& v, const std::string& note) {
    auto label = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    return note + "<form method=\"post\" action=\"/password\">" + hidden(v.csrf, "csrf") +
           hidden("set", "action") +
           field(label("form.email"), "email", "email", v.email, "required maxlength=\"64\"") +
           field(label("password.code"), "code", "text", {}, "required autocomplete=\"one-time-code\"") +
           field(label("password.new"), "password", "password", {},
                 "required minlength=\"8\" maxlength=\"16\" autocomplete=\"new-password\"") +
           "<button type=\"submit\">" + say(v.language, "password.set") + "</button></form>";
}

// Pairs a message with the form that lets the visitor go on. The states busy, noMail and done give
// a message alone, since they offer no next step here. For badPassword the message comes from
// v.problem, while the other states have fixed keys.
std::string passwordBody(const PasswordPage& v) {
    using Shows = PasswordPage::Shows;
    // cls is joined directly to the tag's name, so it has to be empty or begin with a space.
    auto line = [&v](const char* cls, const char* key) {
        return std::string("<p") + cls + ">" + say(v.language, key) + "</p>";
    };
    switch (v.shows) {
    case Shows::ask: return passwordRequestForm(v, line("", "password.ask"));
    case Shows::badAddress: return passwordRequestForm(v, line(" class=\"error\"", "problem.email"));
    case Shows::codeSent: return passwordSetForm(v, line(" class=\"note\"", "password.codeSent"));
    case Shows::badPassword: return passwordSetForm(v, problemLine(v.language, v.problem));
    case Shows::wrongCode: return passwordSetForm(v, line(" class=\"error\"", "password.wrongCode"));
    case Shows::busy: return line(" class=\"error\"", "problem.busy");
    case Shows::noMail: return line(" class=\"error\"", "password.noMail");
    case Shows::done: return line(" class=\"note\"", "password.done");
    }
    // Reached only with a value outside the listed states; the page then has its heading and an
    // empty body.
    return {};
}

}  // namespace

std::string render(const SignUpForm& v) {
    // This local say hides pages::say and returns the text unescaped, which is why the intro, the
    // button and the title go through escapeHtml below.
    auto say = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    std::string body = problemLine(v.language, v.problem);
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
    // The namespace is needed: inside its own initializer the bare name would mean this variable,
    // whose type is not known yet. The result comes back escaped, so the address is the one value
    // left to escape.
    auto say = [&v](std::string_view key) { return pages::say(v.language, key); };
    return layout(say("welcome.title"),
                  "<p class=\"note\">" + say("welcome.account") + " <b>" + escapeHtml(v.email) + "</b> " +
                      say("welcome.ready") + "</p><p>" + say("welcome.next") + " <a href=\"/\">" +
                      say("welcome.list") + "</a>.</p>",
                  v.language);
}

std::string render(const LogInForm& v) {
    auto say = [&v](const char* key) { return siteText(v.language, key).c_str(); };
    // An expired link and a problem are independent: with both set, the expiry message stands
    // first and the problem below it.
    std::string body =
        v.linkExpired ? "<p class=\"error\">" + escapeHtml(say("login.expired")) + "</p>" : std::string();
    body += problemLine(v.language, v.problem);
    // Unlike the sign-up form, the password field here sets no minimum length, just the maximum of
    // 16, and its autocomplete value asks the browser for a saved password instead of a new one.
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

std::string render(const PasswordPage& v) {
    return layout(say(v.language, "password.title"), passwordBody(v), v.language);
}

}  // namespace server::pages
