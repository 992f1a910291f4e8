/*
 * Keeps the site's texts in English and Swedish in one constant table, and picks the language a
 * request is answered in. chooseLanguage yields a Language, which callers pass on to siteText or
 * storedText; nothing here remembers it between calls. siteText goes from a key to its text
 * through a map built from the table on first use, while storedText goes the other way, from a
 * kept English sentence back to its row by way of matchPattern. siteText hands out a text with its
 * "{}" still unfilled, whereas storedText fills them from the sentence it was given. Once the map
 * is built, no call changes anything shared, so the functions can be called in whatever order.
 */
#include "server/core/site_text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace server {

namespace {

// Each key with both its texts, so that neither language can lack one.
struct Texts {
    // Lookups compare the whole key, with its case and blanks, so "audit.hide player" is a key
    // like the others. The part before the dot is just a grouping for the reader, except
    // "stored.", which storedText tests for: a verdict pattern under another prefix would not be
    // found there.
    const char* key;
    // In the "stored." rows this is also the pattern a kept sentence must match. Rewording such a
    // row cuts off the sentences already kept in the old words: they no longer match, and
    // storedText then leaves them in English on a Swedish page.
    const char* english;
    // In a "stored." row the gaps are filled from left to right with what the English gaps
    // matched, so both texts must name the same things in the same order. "omspelningen slutar med
    // {} poäng, inte {}" works because the English, too, has the replay's points first and the
    // registered ones second.
    const char* swedish;
};

// The order of the rows matters to storedText, which takes the first "stored." pattern that
// matches, so a narrow pattern belongs before a wider one that would match the same sentence. For
// siteText the order is irrelevant unless a key occurs twice: then the first row wins, while
// forEachSiteText reports both. The columns of nav.switch look swapped but are not: each names the
// language the reader would switch to.
const Texts table[] = {
    {"nav.scores", "High scores", "Topplistan"},
    {"nav.play", "Play", "Spela"},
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
    // The password pages.
    {"password.title", "New password", "Nytt lösenord"},
    {"password.ask", "We mail a one-time code to the address; with it you set a new password here.",
     "Vi skickar en engångskod till adressen; med den väljer du ett nytt lösenord här."},
    {"password.mailCode", "Mail me a code", "Skicka en kod till mig"},
    {"password.code", "Code from the mail", "Koden i brevet"},
    {"password.new", "New password (8 to 16 characters)", "Nytt lösenord (8 till 16 tecken)"},
    {"password.set", "Set password", "Spara lösenordet"},
    {"password.codeSent", "If that address has an account, a code is on its way.",
     "Om adressen har ett konto är en kod på väg."},
    {"password.wrongCode", "That code is wrong or has expired.", "Koden är fel eller har gått ut."},
    {"password.noMail", "This server cannot send mail. Please ask its operator for help.",
     "Den här servern kan inte skicka e-post. Be den som sköter servern om hjälp."},
    {"password.done", "Your new password is set. Register your score from the game with it.",
     "Ditt nya lösenord är sparat. Registrera din poäng från spelet med det."},
    {"mail.codeSubject", "Your Kelvara Energy Saver password code", "Din kod till Kelvara Energy Saver"},
    {"mail.codeAsked", "Someone asked to set a new password for your Kelvara Energy Saver account.",
     "Någon har bett om att få välja ett nytt lösenord till ditt konto i Kelvara Energy Saver."},
    {"mail.code", "Your code:", "Din kod:"},
    {"mail.codeEnter", "Enter it at {} within 30 minutes. If it was not you, ignore this mail.",
     "Skriv in den på {} inom 30 minuter. Om det inte var du kan du strunta i brevet."},

    // What the handlers tell the player or the desk when a form is not right.
    {"problem.email", "That does not look like an e-mail address.",
     "Det där ser inte ut som en e-postadress."},
    {"problem.passwordLength", "The password must have 8 to 16 characters.",
     "Lösenordet måste ha 8 till 16 tecken."},
    {"problem.passwordSigns", "The password may hold letters A-Z, digits, blanks and ASCII signs only.",
     "Lösenordet får bara innehålla bokstäverna A–Z, siffror, mellanslag och ASCII-tecken."},
    {"problem.noClass", "There is no class with that code.", "Det finns ingen klass med den koden."},
    {"problem.busy", "The server is busy. Please try again.", "Servern är upptagen. Försök igen."},
    {"problem.accountExists",
     "That address has an account already. Forgot its password? Use the password page.",
     "Adressen har redan ett konto. Glömt lösenordet? Använd lösenordssidan."},
    {"problem.wrongPassword", "Wrong e-mail address or password.", "Fel e-postadress eller lösenord."},
    {"problem.classOver", "That class's competition is over.", "Klassens tävling är slut."},
    {"problem.inClass", "You are in a class of that competition already.",
     "Du är redan med i en klass i den tävlingen."},
    {"problem.pickCompetition", "Pick a competition that is not over.", "Välj en tävling som inte är slut."},
    {"problem.classNames", "The school needs 1 to 100 characters and the class 1 to 50.",
     "Skolan behöver 1 till 100 tecken och klassen 1 till 50."},
    {"problem.grade", "The grade is a number from 1 to 12.", "Årskursen är ett tal från 1 till 12."},
    {"problem.noFreeCode", "No free code was found. Please try again.",
     "Ingen ledig kod hittades. Försök igen."},
    {"problem.controlCharacters", "The texts may not hold control characters.",
     "Texterna får inte innehålla styrtecken."},
    {"problem.name", "The name must have 1 to 100 characters.", "Namnet måste ha 1 till 100 tecken."},
    {"problem.zone", "Unknown time zone.", "Okänd tidszon."},
    {"problem.dates", "The first and the last day must be dates as 2026-08-23.",
     "Första och sista dagen måste vara datum som 2026-08-23."},
    {"problem.dayOrder", "The last day comes before the first.", "Sista dagen kommer före den första."},
    {"problem.rulesLength", "The rules may have at most 20000 characters in each language.",
     "Reglerna får ha högst 20 000 tecken på varje språk."},
    {"problem.noCompetition", "There is no such competition.", "Den tävlingen finns inte."},
    {"problem.closed", "That competition is closed already.", "Tävlingen är redan stängd."},
    {"problem.reason", "The reason may have at most 300 characters, no control characters.",
     "Skälet får ha högst 300 tecken och inga styrtecken."},
    {"problem.noRegistration", "There is no registration of that number.",
     "Det finns ingen registrering med det numret."},
    {"problem.noAccount", "There is no account with that address.",
     "Det finns inget konto med den adressen."},
    {"problem.hideWhat", "Hide a registration or a player.", "Dölj en registrering eller en spelare."},
    {"problem.operator", "That account is an operator's.", "Det kontot tillhör en operatör."},
    {"problem.forged",
     "This form was not sent from this site's own page, or the page is too old. Go back, reload the page and "
     "send the form again.",
     "Formuläret skickades inte från webbplatsens egen sida, eller så är sidan för gammal. Gå tillbaka, ladda "
     "om sidan och skicka formuläret igen."},
    {"problem.notFromGame", "This link does not come from the game.", "Länken kommer inte från spelet."},

    // The short pages.
    {"badRequest.title", "Bad request", "Felaktig begäran"},
    {"moved.title", "Moved", "Flyttad"},
    {"moved.on", "On to {}.", "Vidare till {}."},
    {"moved.page", "the page", "sidan"},
    {"forbidden.title", "Not for this account", "Inte för det här kontot"},
    {"forbidden.logIn", "Log in first.", "Logga in först."},
    {"forbidden.informer", "This page is for an account with the role informer.",
     "Sidan är till för ett konto med rollen informatör."},
    {"forbidden.operator", "This page is for an account with the role operator.",
     "Sidan är till för ett konto med rollen operatör."},
    {"forbidden.other", "{} with an account that may.", "{} med ett konto som har behörighet."},
    {"send.badAddresses", "Please give two e-mail addresses, yours and your friend's, in the game.",
     "Ange två e-postadresser i spelet, din egen och din väns."},
    {"send.thanks", "Thank you!", "Tack!"},
    {"send.mailed", "We mailed {} about the game.", "Vi har skickat ett brev om spelet till {}."},
    {"send.notMailed", "We could not mail {} just now; your request is kept.",
     "Vi kunde inte skicka brev till {} just nu; din begäran är sparad."},
    {"send.kept", "Your request for {} is kept.", "Din begäran för {} är sparad."},
    {"version.title", "Game version", "Spelets version"},
    {"version.current", "The current version of Kelvara Energy Saver is {}.",
     "Den senaste versionen av Kelvara Energy Saver är {}."},
    {"version.newer",
     "A newer game than yours is out: get it where you got this one, then register your scores with it.",
     "Det finns ett nyare spel än ditt: hämta det där du fick det här och registrera sedan dina poäng med det."},
    {"library.title", "Going online on Linux", "Koppla upp spelet i Linux"},
    {"library.how",
     "The game registers scores through the system's libcurl library ({}). On Debian and Ubuntu it comes with "
     "the package {}:",
     "Spelet registrerar poäng genom systemets bibliotek libcurl ({}). I Debian och Ubuntu följer det med "
     "paketet {}:"},
    {"library.again", "Start the game again afterwards and register your score.",
     "Starta sedan spelet igen och registrera din poäng."},
    {"pager.higher", "Higher", "Högre"},
    {"pager.lower", "Lower", "Lägre"},
    {"pager.page", "Page {} of {}", "Sida {} av {}"},

    // The watch page.
    {"watch.title", "Watch a game", "Titta på ett spel"},
    {"play.title", "Play", "Spela"},
    {"play.notInstalled", "The game is not installed on this server, so it cannot be played here.",
     "Spelet är inte installerat på den här servern, så det går inte att spela här."},
    {"play.needsScript", "The game plays in the page: it needs JavaScript.",
     "Spelet spelas på sidan: det behöver JavaScript."},
    {"play.menu", "The game's menu", "Spelets meny"},
    {"play.canvas", "The game", "Spelet"},
    {"play.engineStopped", "The game engine stopped:", "Spelmotorn stannade:"},
    {"play.noEngine", "The game engine could not be loaded in this browser.",
     "Spelmotorn kunde inte laddas i den här webbläsaren."},
    {"play.cannotStart", "The game could not be started:", "Spelet kunde inte startas:"},
    {"watch.of", "Watch {}'s {}", "Titta på {}:s {} poäng"},
    {"watch.by", "{} points by {}, {}", "{} poäng av {}, {}"},
    {"watch.verified", ", verified", ", verifierad"},
    {"watch.notVerified", ", not verified", ", inte verifierad"},
    {"watch.back", "Back to the list", "Tillbaka till listan"},
    {"watch.noViewer", "The game viewer is not installed on this server, so this game cannot be shown here.",
     "Spelvisaren är inte installerad på den här servern, så spelet kan inte visas här."},
    {"watch.needsScript", "The game plays in the page: it needs JavaScript.",
     "Spelet spelas upp på sidan: det behöver JavaScript."},
    {"watch.level", "Level", "Nivå"},
    {"watch.tick", "Tick", "Tick"},
    {"watch.listed", "Listed score", "Listad poäng"},
    {"watch.play", "Play", "Spela upp"},
    {"watch.speed", "Speed", "Hastighet"},
    {"watch.jump", "Jump to", "Hoppa till"},
    {"watch.sound", "Sound", "Ljud"},
    // What watch.js says while it plays, handed over in the page (data-say-*), "{}" filled in.
    {"watch.pause", "Pause", "Paus"},
    {"watch.stopped", "The replay stopped: {}", "Omspelningen stannade: {}"},
    {"watch.same", "Game over. Final score {}, the same as the listed score.",
     "Spelet är slut. Slutpoäng {}, samma som den listade poängen."},
    {"watch.differs", "Game over. Final score {}, not the listed score of {}.",
     "Spelet är slut. Slutpoäng {}, inte den listade poängen {}."},
    {"watch.engineStopped", "The game engine stopped: {}", "Spelmotorn stannade: {}"},
    {"watch.noReplay", "This recording does not replay: {}", "Inspelningen går inte att spela om: {}"},
    {"watch.unreachable", "The recording could not be fetched: the server did not answer.",
     "Inspelningen kunde inte hämtas: servern svarade inte."},
    {"watch.gone", "No recording is kept for this game.", "Ingen inspelning av det här spelet är sparad."},
    {"watch.httpError", "The recording could not be fetched (HTTP {}).",
     "Inspelningen kunde inte hämtas (HTTP {})."},
    {"watch.noEngine", "The game engine could not be loaded in this browser.",
     "Spelmotorn kunde inte laddas i den här webbläsaren."},
    {"watch.cannotPlay", "This recording cannot be played: {}.", "Inspelningen kan inte spelas: {}."},
    {"watch.notStarted", "The game could not be started: {}", "Spelet kunde inte startas: {}"},
    {"watch.noRecording",
     "No recording is kept for this game. A game can be watched once the game has sent its recording with the "
     "score.",
     "Ingen inspelning av det här spelet är sparad. Ett spel kan ses när spelet har skickat sin inspelning med "
     "poängen."},

    // The informer's classes.
    {"informer.title", "School classes", "Skolklasser"},
    {"informer.made",
     "The class's code: {}. Hand it to its players: they enter it at sign-up or on their page.",
     "Klassens kod: {}. Ge den till klassens spelare: de skriver in den när de blir medlemmar eller på sin sida."},
    {"informer.yours", "Your classes", "Dina klasser"},
    {"informer.code", "Code", "Kod"},
    {"informer.new", "A new class", "En ny klass"},
    {"informer.noCompetition", "No competition to make a class for.",
     "Ingen tävling att lägga upp en klass för."},
    {"informer.make", "Make the class", "Lägg upp klassen"},

    // The publisher's desk.
    {"desk.title", "The desk", "Skrivbordet"},
    {"desk.of", "Desk: {}", "Skrivbordet: {}"},
    {"desk.signedIn", "Signed in as operator {}.", "Inloggad som operatör {}."},
    {"desk.none", "None yet.", "Inga ännu."},
    {"desk.entry", "Entry", "Deltagande"},
    {"desk.invited", "invited classes", "inbjudna klasser"},
    {"desk.everyone", "everyone", "alla"},
    {"desk.closedAt", "closed {}", "stängd {}"},
    {"desk.close", "Close and freeze", "Stäng och frys"},
    {"desk.zone", "Time zone", "Tidszon"},
    {"desk.new", "A new competition", "En ny tävling"},
    {"desk.name", "Name", "Namn"},
    {"desk.first", "First day", "Första dagen"},
    {"desk.last", "Last day (it counts to its end)", "Sista dagen (den räknas till sitt slut)"},
    {"desk.rulesEnglish", "Rules in English", "Regler på engelska"},
    {"desk.rulesSwedish", "Rules in Swedish", "Regler på svenska"},
    {"desk.invitedOnly", "Invited classes only", "Bara inbjudna klasser"},
    {"desk.create", "Create", "Skapa"},
    {"desk.hideOrShow", "Hide or show", "Dölj eller visa"},
    {"desk.hideNote",
     "A hidden registration or player leaves every list; the player sees the reason. Showing again takes the "
     "reason away.",
     "En dold registrering eller spelare försvinner från alla listor; spelaren ser skälet. Att visa igen tar "
     "bort skälet."},
    {"desk.what", "What", "Vad"},
    {"desk.aRegistration", "a registration (its number)", "en registrering (dess nummer)"},
    {"desk.aPlayer", "a player (their e-mail address)", "en spelare (spelarens e-postadress)"},
    {"desk.target", "Number or address", "Nummer eller adress"},
    {"desk.reasonOrShow", "Reason (empty: show again)", "Skäl (tomt: visa igen)"},
    {"desk.informers", "Informers", "Informatörer"},
    {"desk.informerNote", "An informer makes school classes and hands out their codes.",
     "En informatör lägger upp skolklasser och delar ut deras koder."},
    {"desk.accountEmail", "The account's e-mail address", "Kontots e-postadress"},
    {"desk.makeInformer", "Make informer", "Gör till informatör"},
    {"desk.audit", "Audit log", "Händelselogg"},
    {"desk.nothing", "Nothing yet.", "Inget ännu."},
    {"desk.operator", "Operator", "Operatör"},
    {"desk.action", "Action", "Åtgärd"},
    {"desk.detail", "Detail", "Detaljer"},
    {"desk.closedFinal", ", closed: final standings", ", stängd: slutställning"},
    {"desk.soFar", ", standings so far", ", ställning hittills"},
    {"desk.export", "Export as CSV", "Exportera som CSV"},
    {"desk.winners", "Winners", "Vinnare"},
    {"desk.nobody", "Nobody has a score yet.", "Ingen har poäng ännu."},
    {"desk.bestClass", "The best class: {}, {}.", "Bästa klassen: {}, {}."},
    {"desk.standings", "Standings", "Ställning"},
    {"desk.registration", "Registration", "Registrering"},
    {"desk.hide", "Hide", "Dölj"},
    {"desk.reason", "Reason", "Skäl"},
    // What the desk did, as its page says after the action.
    {"done.created", "Competition created", "Tävlingen är skapad"},
    {"done.closed", "Competition closed", "Tävlingen är stängd"},
    {"done.shown", "Shown again", "Visas igen"},
    {"done.hidden", "Hidden", "Dold"},
    {"done.informer", "Informer made", "Informatören är utsedd"},
    // The audit log's actions, kept in English in the log; shown in the page's language.
    {"audit.create competition", "create competition", "skapa tävling"},
    {"audit.close competition", "close competition", "stäng tävling"},
    {"audit.hide registration", "hide registration", "dölj registrering"},
    {"audit.show registration", "show registration", "visa registrering"},
    {"audit.hide player", "hide player", "dölj spelare"},
    {"audit.show player", "show player", "visa spelare"},
    {"audit.make informer", "make informer", "gör till informatör"},
    {"audit.export standings", "export standings", "exportera ställning"},
    {"audit.operator added", "operator added", "operatör tillagd"},

    // The verdicts the server keeps in English with each registration, as patterns ("{}" any
    // run of characters): shown in the page's language (storedText).
    {"stored.damaged", "the recording is damaged ({})", "inspelningen är skadad ({})"},
    {"stored.failed", "the recording could not be replayed ({})", "inspelningen kunde inte spelas upp ({})"},
    {"stored.busy", "the server was too busy to replay the recording",
     "servern hade för mycket att göra för att spela upp inspelningen"},
    {"stored.differs", "the recording does not replay as played ({})",
     "inspelningen spelas inte upp som den spelades ({})"},
    {"stored.unfinished", "the recording ends before game over", "inspelningen slutar innan spelet är över"},
    {"stored.score", "the replay ends with {} points, not {}", "omspelningen slutar med {} poäng, inte {}"},
    {"stored.noMachine", "the recording does not name the machine it was made on",
     "inspelningen anger inte vilken dator den gjordes på"},
    {"stored.otherMachine", "the recording was made on another machine",
     "inspelningen gjordes på en annan dator"},
    {"stored.playTime", "the replay lasts {} ms of play, the registration {} ms",
     "omspelningen varar {} ms speltid, registreringen {} ms"},
    {"stored.fewTicks", "the recording holds too few ticks", "inspelningen har för få tick"},
    {"stored.tickPace", "the ticks are {} ms apart on average, not 40",
     "tickarna ligger i genomsnitt {} ms isär, inte 40"},
    {"stored.seenBefore", "this recording was sent before, for another registration",
     "inspelningen har skickats förut, för en annan registrering"},

    // The columns of the score tables.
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
    {"desk.reviewLink",
     "The scores that replayed true but do not look like real play: accept or reject each.",
     "Poäng som spelades om korrekt men inte ser ut som riktigt spel: godkänn eller avvisa var och en."},
    {"audit.accept review", "accept review", "godkänn vid granskning"},
    {"audit.reject review", "reject review", "avvisa vid granskning"},
    {"stored.overBound", "{} points is more than the rules allow by level {} ({})",
     "{} poäng är mer än reglerna tillåter fram till nivå {} ({})"},
    {"stored.evenBeat", "the ticks keep an even beat (spread {} ms)",
     "tickarna håller en jämn takt (spridning {} ms)"},
    {"stored.sameGaps", "{} of the ticks are the same time apart", "{} av tickarna har samma avstånd"},
    {"stored.samePresses", "{} of the key presses are the same number of ticks apart",
     "{} av tangenttrycken har samma antal tick emellan"},
    {"stored.rejected", "rejected at review: {}", "avvisad vid granskning: {}"},
    {"table.place", "Place", "Plats"},
    {"table.player", "Player", "Spelare"},
    {"table.score", "Score", "Poäng"},
    {"table.when", "When", "När"},
    {"table.verified", "Verified", "Verifierad"},
    {"table.game", "Game", "Spel"},
    {"table.watch", "watch", "titta"},
};

// Reads the weight of one entry of an Accept-Language header, which the caller has already cut at
// the commas. Working in whole thousandths keeps the comparison in chooseLanguage exact, without
// floating point. The result lies between 0 and 1000, and text that is no weight gives 0 instead
// of an error.
int quality(std::string_view part) {
    // "sv;q=0.8": the weight in thousandths; 1000 without one.
    const std::size_t q = part.find(";q=");
    if (q == std::string_view::npos) return 1000;
    // Steps over the three characters of ";q=", so that w starts at the leading digit: "sv;q=0.85"
    // leaves "0.85".
    std::string_view w = part.substr(q + 3);
    // The empty test must come first, because w[0] of an empty view is out of range. An entry such
    // as "sv;q=" or "sv;q=x" gets 0, which chooseLanguage treats like a language the browser does
    // not want.
    if (w.empty() || (w[0] != '0' && w[0] != '1')) return 0;
    // The leading digit gives 0 or 1000, and scale is what the next decimal is worth: 100, then
    // 10, then 1.
    int value = (w[0] - '0') * 1000, scale = 100;
    // Takes at most three decimals, at positions 2 to 4: "0.85" gives 0 + 8 * 100 + 5 * 10 = 850,
    // and "0.1239" gives 123. A bare "0" or "1" never enters the loop. Reading w[1] stays within
    // the view because i is at least 2 and has been tested against the size before it. A character
    // that is no digit adds nothing but still uses up its place.
    for (std::size_t i = 2; i < w.size() && i < 5 && w[1] == '.'; ++i, scale /= 10)
        if (w[i] >= '0' && w[i] <= '9') value += (w[i] - '0') * scale;
    // A leading 1 followed by decimals can pass the top of the range: "1.5" adds up to 1500 and is
    // cut to 1000.
    return value > 1000 ? 1000 : value;
}

}  // namespace

// Walks the rows in table order and hands over the table's own pointers. They point to string
// literals, so a callback may keep them for as long as the program runs. An exception from the
// callback ends the walk and reaches the caller.
void forEachSiteText(
    const std::function<void(const char* key, const char* english, const char* swedish)>& each) {
    for (const Texts& t : table) each(t.key, t.english, t.swedish);
}

// Lets a caller tell an unknown key from a known one, which siteText's "?" does not do reliably.
// It scans the table from the start instead of using siteText's map, so its cost grows with the
// number of rows.
bool hasSiteText(std::string_view key) {
    // One side of the comparison is a string_view, so the characters are compared and not the
    // pointers.
    return std::any_of(std::begin(table), std::end(table), [key](const Texts& t) { return t.key == key; });
}

// The returned reference points into a static map or to a static string, so it stays valid after
// the call and nothing is copied. An unknown key is no error: the page shows "?" in its place. A
// text with gaps, such as "Page {} of {}", comes back with them, and filling them is up to the
// caller.
const std::string& siteText(Language language, std::string_view key) {
    // The lambda runs once, on the first call. The language makes other threads that arrive
    // meanwhile wait until the map is complete, and afterwards it is const and merely read.
    static const auto texts = [] {
        // The transparent comparator std::less<> lets find take the string_view as it is. With the
        // default comparator the lookup below would need a std::string made for each call.
        std::map<std::string, std::pair<std::string, std::string>, std::less<>> m;
        // emplace does not replace an existing entry, so a repeated key keeps the texts of its
        // first row. English goes into first and Swedish into second, the order the return
        // statement at the end relies on.
        for (const Texts& t : table) m.emplace(t.key, std::pair{t.english, t.swedish});
        return m;
    }();
    // Static because the function returns a reference: a local string would be gone before the
    // caller could read it.
    static const std::string missing = "?";
    auto it = texts.find(key);
    if (it == texts.end()) return missing;
    return language == Language::swedish ? it->second.second : it->second.first;
}

namespace {

// The runs of `text` that `pattern`'s "{}" stand for, when it matches.
std::optional<std::vector<std::string_view>> matchPattern(std::string_view pattern, std::string_view text) {
    // Splits the pattern at its gaps and looks for the fixed parts in the text, one after the
    // other; whatever lies between two of them is a run. For "the replay ends with {} points, not
    // {}" and "the replay ends with 1200 points, not 900" the runs are "1200" and "900". A run may
    // be empty. The runs are views into `text`, so they must not outlive it.
    std::vector<std::string_view> runs;
    // The first character of the text that no fixed part or run has used yet. It never moves back,
    // so parts cannot overlap and the runs come out in the order of the gaps.
    std::size_t at = 0;
    // `first` marks the part before the first gap, which differs in two ways: it must stand at the
    // very start of the text, and no run comes before it. The loop has no condition because each
    // pass removes a gap, and the pass that finds none returns.
    for (bool first = true;; first = false) {
        const std::size_t gap = pattern.find("{}");
        // Without a gap left, gap is npos and substr takes the entire rest of the pattern. A
        // pattern that begins or ends with "{}" gives an empty part there, which matches without
        // using any text.
        const std::string_view part = pattern.substr(0, gap);
        // The size test keeps the last part from sharing characters with an earlier one: "a{}a"
        // must not match "a", where at is 1 and the part needs one character more than there is.
        // It also keeps the length of the last run, computed below, from wrapping below zero.
        if (gap == std::string_view::npos) {
            // The last part ends the text.
            if (text.size() < at + part.size() || !text.ends_with(part)) return std::nullopt;
            // A pattern with no gap at all has to equal the whole text; ending with it is not
            // enough. The match then returns an empty list, which is different from nullopt, and
            // the caller must keep the two apart.
            if (first) return text == part ? std::optional(runs) : std::nullopt;
            // The last run is everything between the part before it and the ending, even if that
            // ending also occurs earlier. With "the recording is damaged ({})" a detail that
            // itself holds ")" is therefore kept whole up to the final one.
            runs.push_back(text.substr(at, text.size() - part.size() - at));
            return runs;
        }
        // A later part is taken at its first occurrence from `at` on. That leaves the longest
        // possible rest for the parts that follow, so no second attempt with a later occurrence is
        // needed. It also settles who gets what: a run before a middle part ends where that part
        // first appears.
        const std::size_t found =
            first ? (text.starts_with(part) ? 0 : std::string_view::npos) : text.find(part, at);
        if (found == std::string_view::npos) return std::nullopt;
        // The text between the end of the previous part and the start of this one is what the gap
        // stands for. In the example above the first part ends at 21 and " points, not " is found
        // at 25, which gives the four characters "1200".
        if (!first) runs.push_back(text.substr(at, found - at));
        at = found + part.size();
        // Drops the part just handled and the two characters of "{}" after it, so the next pass
        // starts with the next fixed part.
        pattern.remove_prefix(gap + 2);
    }
}

}  // namespace

// Translates a sentence that was stored in English, by finding the pattern it was made from and
// putting its details into the Swedish one. The details are carried over unchanged: "rejected at
// review: too even" becomes "avvisad vid granskning: too even". English needs no lookup, since the
// stored sentence is the text to show.
std::string storedText(Language language, std::string_view text) {
    if (language == Language::english) return std::string(text);
    for (const Texts& t : table) {
        // The other groups have patterns with gaps as well, such as "Page {} of {}", and short
        // plain texts. Without this test a stored sentence could be taken for one of them and get
        // a translation that belongs elsewhere.
        if (!std::string_view(t.key).starts_with("stored.")) continue;
        const auto runs = matchPattern(t.english, text);
        // This tests the optional and not the list in it. A pattern without gaps, such as the one
        // about the server being too busy, matches with no runs and must still go on to its
        // translation.
        if (!runs) continue;
        std::string out;
        // Index of the next run to put in. Gaps carry no number, so position alone decides which
        // detail goes where.
        std::size_t next = 0;
        // Copies the Swedish text up to a gap, adds the run, and goes on behind the gap. The
        // sentence with 1200 and 900 points becomes "omspelningen slutar med 1200 poäng, inte
        // 900". The condition ends the loop for a text whose last characters are "{}", because
        // nothing is left after them.
        for (std::string_view swedish = t.swedish; !swedish.empty();) {
            const std::size_t gap = swedish.find("{}");
            out += swedish.substr(0, gap);
            // The fixed text after the last gap has just been added. Leaving here also keeps gap +
            // 2 below from being computed from npos.
            if (gap == std::string_view::npos) break;
            // If a Swedish text had more gaps than its English one, the extra ones would stay
            // empty instead of reading past the end of the list.
            if (next < runs->size()) out += (*runs)[next++];
            swedish.remove_prefix(gap + 2);
        }
        // Returning at the first match is what makes the order of the "stored." rows count.
        return out;
    }
    // A sentence that fits no pattern is shown as it was kept, in English, so a verdict without a
    // row still reaches the reader. An empty text comes back empty for the same reason.
    return std::string(text);
}

// These are the same two codes that chooseLanguage accepts in the query and in the cookie.
const char* languageCode(Language language) { return language == Language::swedish ? "sv" : "en"; }

// Asks three sources in turn, the strongest first: the lang parameter of this request, the
// language cookie, and the browser's Accept-Language header. A source that names neither language
// is passed over, so the function always ends with one of the two. It only reads the request; it
// does not set the cookie.
Language chooseLanguage(const WebRequest& q) {
    // The query goes before the cookie, so that a link with lang=en takes effect even when the
    // cookie says "sv". The comparison is exact: "SV" or "sv-SE" in the query counts as no choice,
    // unlike in the header below.
    const std::string asked = param(q.query, "lang");
    if (asked == "sv") return Language::swedish;
    if (asked == "en") return Language::english;
    const std::string kept = cookieValue(q.cookieHeader, languageCookie);
    if (kept == "sv") return Language::swedish;
    if (kept == "en") return Language::english;
    // The first of the two by the browser's weights; English when it names neither.
    int english = -1, swedish = -1;
    // A view that shrinks from the front as entries are taken off; the request itself is left as
    // it is. For "sv-SE,sv;q=0.9,en;q=0.8" the loop ends with swedish at 1000 and english at 800,
    // and the answer is Swedish.
    std::string_view header = q.acceptLanguage;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view part = header.substr(0, comma);
        // Without another comma the rest becomes empty, which ends the loop. That case needs its
        // own branch, because npos + 1 wraps to 0 and would give the same header again without
        // end.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        // The tag ends before the first semicolon, or with the entry when there is none. It is
        // copied because the next step turns its ASCII capitals into small letters, so that
        // "SV-se" is recognised too.
        std::string tag(part.substr(0, part.find(';')));
        for (char& c : tag)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Takes the whole entry and not the tag, since the weight stands behind the semicolon.
        const int weight = quality(part);
        // The hyphen keeps a longer tag that merely begins with the same two letters from
        // counting. With several entries for one language the highest weight stands:
        // "sv-SE;q=0.7,sv;q=0.9" gives 900. The start value of -1 means not named and is replaced
        // by whatever weight is found, even 0.
        if (tag == "sv" || tag.starts_with("sv-")) swedish = std::max(swedish, weight);
        if (tag == "en" || tag.starts_with("en-")) english = std::max(english, weight);
    }
    // Swedish has to be wanted more than English; on equal weights, as in "sv,en", English wins
    // although it is named second. The test against 0 is needed for "sv;q=0" alone: 0 is more than
    // the -1 of an unnamed English, yet it says that Swedish is not wanted.
    return swedish > 0 && swedish > english ? Language::swedish : Language::english;
}

}  // namespace server
