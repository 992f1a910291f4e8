#include "server/core/site_text.h"

#include <algorithm>
#include <map>

namespace server {

namespace {

// Each key with both its texts, so that neither language can lack one.
struct Texts {
    const char* key;
    const char* english;
    const char* swedish;
};

const Texts table[] = {
    {"nav.scores", "High scores", "Topplistan"},
    {"nav.mine", "My page", "Min sida"},
    {"nav.signup", "Sign up", "Bli medlem"},
    {"nav.competitions", "Competitions", "Tävlingar"},
    {"nav.switch", "På svenska", "In English"},
    {"competition.open", "Open to everyone.", "Öppen för alla."},
    {"competition.invited", "Open to invited school classes: a player needs a class code.",
     "Öppen för inbjudna skolklasser: en spelare behöver en klasskod."},
    {"competition.final", "Final standings.", "Slutställning."},
    {"competition.finalNote", "The competition is over; its list no longer changes.",
     "Tävlingen är slut; listan ändras inte längre."},
    {"competition.note",
     "Every player's best score registered in the period. Equal scores: the earlier one first.",
     "Varje spelares bästa poäng registrerad under perioden. Lika poäng: den tidigare först."},
    {"competition.classes", "Classes", "Klasser"},
    {"competition.every", "Every competition", "Alla tävlingar"},
    {"competition.allTime", "The all-time list", "Listan för all tid"},
    {"competition.player", "player", "spelare"},
    {"competition.players", "players", "spelare"},
    {"competition.none", "No scores in this competition yet.", "Inga poäng i tävlingen ännu."},
    {"competition.rules", "Rules", "Regler"},
    {"competitions.title", "Competitions", "Tävlingar"},
    {"competitions.allTime", "The all-time list: every player's best score ever.",
     "Listan för all tid: varje spelares bästa poäng någonsin."},
    {"competitions.none", "No competitions yet.", "Inga tävlingar ännu."},
    {"competitions.name", "Competition", "Tävling"},
    {"competitions.period", "Period", "Period"},
    {"competitions.state", "State", "Läge"},
    {"competitions.final", "final", "avslutad"},
    {"competitions.running", "running", "pågår"},
    {"competitions.coming", "coming", "kommande"},
    {"classes.title", "Classes", "Klasser"},
    {"classes.rule",
     "A class's score is the mean of the best verified scores of its ten best players in the competition. A "
     "class needs five players with a verified score to be ranked.",
     "En klass poäng är medelvärdet av de bästa verifierade poängen för klassens tio bästa spelare i tävlingen. "
     "En klass behöver fem spelare med verifierad poäng för att placeras."},
    {"classes.list", "The players' list", "Spelarnas lista"},
    {"classes.none", "No classes yet.", "Inga klasser ännu."},
    {"classes.place", "Place", "Plats"},
    {"classes.class", "Class", "Klass"},
    {"classes.school", "School", "Skola"},
    {"classes.grade", "Grade", "Årskurs"},
    {"classes.players", "Players", "Spelare"},
    {"classes.score", "Score", "Poäng"},
    {"classes.unranked", "not ranked", "ej placerad"},
    {"class.grade", "grade", "årskurs"},
    {"class.in", "in", "i"},
    {"class.every", "Every class", "Alla klasser"},
    {"class.none", "None of the class's players has a score in the competition yet.",
     "Ingen av klassens spelare har poäng i tävlingen ännu."},
    {"list.note", "Every player's best registered score, proven or not.",
     "Varje spelares bästa registrerade poäng, bevisad eller inte."},
    {"list.verified", "Verified scores", "Verifierade poäng"},
    {"list.every", "Every registered score", "Varje registrerad poäng"},
    {"list.verifiedNote", "Every player's best verified score: its recording was replayed to the same end.",
     "Varje spelares bästa verifierade poäng: inspelningen spelades om till samma slut."},
    {"list.equal", "Equal scores: the earlier one first.", "Lika poäng: den tidigare först."},
    {"list.mark", "marks a verified score.", "visar en verifierad poäng."},
    {"list.none", "No scores yet. Play, then register your score from the game.",
     "Inga poäng ännu. Spela och registrera sedan din poäng från spelet."},
    {"mine.title", "My scores", "Mina poäng"},
    {"mine.as", "Logged in as", "Inloggad som"},
    {"mine.hidden",
     "The publisher keeps you off every list:", "Utgivaren håller dig borta från alla listor:"},
    {"mine.place", "Your place on the list:", "Din plats på listan:"},
    {"mine.of", "of", "av"},
    {"mine.noPlace", "You have no score on the list yet. Register one from the game.",
     "Du har ingen poäng på listan ännu. Registrera en från spelet."},
    {"mine.scores", "Your registered scores", "Dina registrerade poäng"},
    {"mine.replay", "Replay", "Omspelning"},
    {"mine.verified", "verified", "verifierad"},
    {"mine.noRecording", "not verified: no recording received", "inte verifierad: ingen inspelning mottagen"},
    {"mine.notVerified", "not verified:", "inte verifierad:"},
    {"mine.deskHidden", "Hidden from the lists:", "Dold från listorna:"},
    {"mine.class", "Your class", "Din klass"},
    {"mine.code", "Class code", "Klasskod"},
    {"mine.join", "Join the class", "Gå med i klassen"},
    {"mine.logOut", "Log out", "Logga ut"},
    {"form.email", "E-mail address", "E-postadress"},
    {"signup.intro",
     "One account for the high-score list. Your e-mail address is your user name in the game; only its first part "
     "is shown on the list.",
     "Ett konto för topplistan. Din e-postadress är ditt användarnamn i spelet; bara dess första del visas på "
     "listan."},
    {"signup.password", "Password (8 to 16 characters)", "Lösenord (8 till 16 tecken)"},
    {"signup.class", "Class code (if your school gave you one)", "Klasskod (om din skola gav dig en)"},
    {"signup.create", "Create account", "Skapa konto"},
    {"welcome.title", "Welcome", "Välkommen"},
    {"welcome.account", "Your account", "Ditt konto"},
    {"welcome.ready", "is ready.", "är klart."},
    {"welcome.next",
     "Go back to the game, register your score with this address and password, and find yourself on",
     "Gå tillbaka till spelet, registrera din poäng med den här adressen och lösenordet, och hitta dig själv på"},
    {"welcome.list", "the high-score list", "topplistan"},
    {"login.title", "Log in", "Logga in"},
    {"login.expired", "That link has expired or was used already.",
     "Länken har gått ut eller använts redan."},
    {"login.intro", "Log in to see your scores and your place.",
     "Logga in för att se dina poäng och din plats."},
    {"login.password", "Password", "Lösenord"},
    {"login.button", "Log in", "Logga in"},
    {"login.noAccount", "No account yet?", "Inget konto ännu?"},
    {"login.forgot", "Forgot the password?", "Glömt lösenordet?"},
    {"login.newOne", "Set a new one", "Välj ett nytt"},
    {"notFound.title", "Not found", "Hittades inte"},
    {"notFound.text", "There is no such page.", "Den sidan finns inte."},
    {"notFound.link", "The high scores", "Topplistan"},
    {"tooMany.title", "Slow down", "Ta det lugnt"},
    {"tooMany.text", "Too many attempts. Please try again later.", "För många försök. Försök igen senare."},
    {"send.title", "Send the game", "Skicka spelet"},
    {"send.sentToday", "has had a mail about the game today already. Please try again tomorrow.",
     "har redan fått ett brev om spelet i dag. Försök igen i morgon."},
    {"send.optedOut", "has asked for no mails about the game.", "har bett om att inte få brev om spelet."},
    {"optout.title", "No more mails", "Inga fler brev"},
    {"optout.ask",
     "Someone who plays Kelvara Energy Saver sent you a mail about the game. Press the button and this address "
     "gets no such mail again.",
     "Någon som spelar Kelvara Energy Saver skickade dig ett brev om spelet. Tryck på knappen, så får adressen "
     "aldrig mer ett sådant brev."},
    {"optout.unknown", "That link is not one of ours.", "Den länken är inte vår."},
    {"optout.done", "Done: this address gets no more mails about the game.",
     "Klart: adressen får inga fler brev om spelet."},
    // Scores to review: marked on the list of every score, and the desk's review page.
    {"review.mark", "to review:", "granskas:"},
    {"review.title", "Scores to review", "Poäng att granska"},
    {"review.note",
     "These recordings replayed to their scores, but their timing does not look like play by hand under a real "
     "timer. Watch the game, then accept the score (it becomes verified) or reject it (it stays unverified, and "
     "its player sees your reason).",
     "De här inspelningarna spelades om till sina poäng, men deras tider ser inte ut som spel för hand med en "
     "riktig klocka. Titta på spelet och godkänn sedan poängen (den blir verifierad) eller avvisa den (den "
     "förblir overifierad, och spelaren ser ditt skäl)."},
    {"review.none", "Nothing waits for review.", "Inget väntar på granskning."},
    {"review.levels", "Levels", "Nivåer"},
    {"review.why", "Why", "Varför"},
    {"review.decide", "Decision", "Beslut"},
    {"review.reason", "Reason for the player (to reject)", "Skäl för spelaren (vid avvisning)"},
    {"review.accept", "Accept", "Godkänn"},
    {"review.reject", "Reject", "Avvisa"},
    {"review.accepted", "Accepted: the score is verified.", "Godkänd: poängen är verifierad."},
    {"review.rejected", "Rejected: the score stays unverified.", "Avvisad: poängen förblir overifierad."},
    {"review.noReason", "A rejection needs a reason for the player.",
     "En avvisning behöver ett skäl för spelaren."},
    {"review.badReason", "The reason may have at most 300 characters, no control characters.",
     "Skälet får ha högst 300 tecken, inga styrtecken."},
    {"review.choose", "Accept or reject the score.", "Godkänn eller avvisa poängen."},
    {"review.gone", "That score does not wait for review.", "Den poängen väntar inte på granskning."},
    {"review.desk", "The desk", "Skrivbordet"},
    {"table.place", "Place", "Plats"},
    {"table.player", "Player", "Spelare"},
    {"table.score", "Score", "Poäng"},
    {"table.when", "When", "När"},
    {"table.verified", "Verified", "Verifierad"},
    {"table.game", "Game", "Spel"},
    {"table.watch", "watch", "titta"},
};

int quality(std::string_view part) {
    // "sv;q=0.8": the weight in thousandths; 1000 without one.
    const std::size_t q = part.find(";q=");
    if (q == std::string_view::npos) return 1000;
    std::string_view w = part.substr(q + 3);
    if (w.empty() || (w[0] != '0' && w[0] != '1')) return 0;
    int value = (w[0] - '0') * 1000, scale = 100;
    for (std::size_t i = 2; i < w.size() && i < 5 && w[1] == '.'; ++i, scale /= 10)
        if (w[i] >= '0' && w[i] <= '9') value += (w[i] - '0') * scale;
    return value > 1000 ? 1000 : value;
}

}  // namespace

const std::string& siteText(Language language, std::string_view key) {
    static const auto texts = [] {
        std::map<std::string, std::pair<std::string, std::string>, std::less<>> m;
        for (const Texts& t : table) m.emplace(t.key, std::pair{t.english, t.swedish});
        return m;
    }();
    static const std::string missing = "?";
    auto it = texts.find(key);
    if (it == texts.end()) return missing;
    return language == Language::swedish ? it->second.second : it->second.first;
}

const char* languageCode(Language language) { return language == Language::swedish ? "sv" : "en"; }

Language chooseLanguage(const WebRequest& q) {
    const std::string asked = param(q.query, "lang");
    if (asked == "sv") return Language::swedish;
    if (asked == "en") return Language::english;
    const std::string kept = cookieValue(q.cookieHeader, languageCookie);
    if (kept == "sv") return Language::swedish;
    if (kept == "en") return Language::english;
    // The first of the two by the browser's weights; English when it names neither.
    int english = -1, swedish = -1;
    std::string_view header = q.acceptLanguage;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view part = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        std::string tag(part.substr(0, part.find(';')));
        for (char& c : tag)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const int weight = quality(part);
        if (tag == "sv" || tag.starts_with("sv-")) swedish = std::max(swedish, weight);
        if (tag == "en" || tag.starts_with("en-")) english = std::max(english, weight);
    }
    return swedish > 0 && swedish > english ? Language::swedish : Language::english;
}

}  // namespace server
