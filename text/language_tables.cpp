// The English and Swedish table contents. Swedish letters are written as Windows-1252 escapes so
// that no editor or file encoding can change the bytes; a literal is split after an escape when the
// next character is a hex digit.
#include "text/language_tables.h"

#include <utility>

#include "build_config.h"

namespace text {

using namespace std::string_literals;

namespace {

// The names shown in the menu, on the buttons and inside the long texts, from the build settings.
struct SiteNames {
    // Copied byte for byte into the Windows-1252 texts, so a setting with letters outside ASCII
    // would have to be in that encoding too. It appears bare only in the two "About" texts; the
    // addresses below are built from the setting, not from this member, so the order of the
    // members does not matter.
    std::string siteName = buildconfig::siteName;
    std::string publisherWeb = "www."s + buildconfig::siteName;
    // Used in the long text about the publisher, in both languages, with the rest of the sentence
    // following directly after it.
    std::string contactMail = "info@"s + buildconfig::siteName;
    std::string clientWeb = buildconfig::clientAddress;
};

// Each key with its English and its Swedish text, so that both languages have the same keys in
// the same order by construction.
struct Texts {
    // A pointer to a string literal, which lives as long as the program. It therefore stays valid
    // after the row has been destroyed, however a TableEntry keeps it. The brackets are part of
    // the key: "[ok]" is looked up with them.
    const char* key;
    // A std::string rather than a pointer because some texts are put together at run time from the
    // site names. Line ends depend on where a text is shown: the long bodies use "\r\n", the
    // button captions a lone "\n".
    std::string english;
    // Comes after the English text in each row. Both have the same type, so the compiler accepts a
    // row with the two swapped; the order has to be kept by hand.
    std::string swedish;
};

// Builds all the rows anew on each call and hands them to the caller, which may therefore take the
// strings out of them. Nothing is cached, so loading one language also constructs the texts of the
// other for a moment.
std::vector<Texts> bothLanguages() {
    // Lives only until the return. That is enough, because each text in the rows is a std::string
    // of its own and none refers back to these names.
    const SiteNames names;
    // Short names for the members, without copying them. Since they are std::string, a literal can
    // be added in front directly, as in "About " + siteName.
    const std::string& siteName = names.siteName;
    const std::string& publisherWeb = names.publisherWeb;
    const std::string& contactMail = names.contactMail;
    const std::string& clientWeb = names.clientWeb;
    // Rows are positional: key, English, Swedish. An escape takes in every hex digit after it, so
    // "gl\xF6dlampan" would read F6D, too large for one byte; splitting the literal after \xF6
    // ends the escape, and the compiler joins the pieces afterwards. Some texts depend on others:
    // "[reg_body]" names the button [New User], which must match "[reg_newuser_btn]", and
    // "[sendgame_body]" names [Send] from "[sendgame_send]". The shortcuts in menu texts, such as
    // (F1), are plain words that follow the command ids. "[reg_head_begin]" opens a parenthesis
    // that "[reg_head_end]" closes.
    return {
        {"[txt_info_gamerules_head]", "How to play", "Spelinstruktioner"},
        {"[txt_info_gamerules_body]",
         "Energy deserves respect and must not be wasted. Your mission is to help the little light "
         "bulb Lumo switch off all the lights that the somewhat forgetful tenants of the house "
         "leave on behind them when they walk out of a room. Empty lit rooms waste power.\r\n\r\n"
         "When a person leaves a room with the light on, an energy ticker starts. The faster you "
         "get the light switched off, the more points you score. Keep an eye on the total energy "
         "use as well: if too much energy is wasted, Lumo loses one of his light bulbs.\r\n\r\n"
         "You also have a second mission: to stop accidents caused by a little guy in the building "
         "who just cannot leave things alone. When he shows up, get to him as fast as you can, "
         "before something dangerous happens!\r\n\r\n"
         "Every half minute you are asked a clever question. A right answer gives you 100 bonus "
         "points. Please note that the questions are in Swedish only.\r\n\r\n"
         "- Use the up and down arrow keys in the stairwell to move Lumo between the floors.\r\n"
         "- Use the right and left arrow keys to move Lumo between the rooms.\r\n"
         "- Press the space bar to switch off the light in an empty room, or to stop the little guy "
         "from playing with the electricity.\r\n\r\n"
         "Good luck!\r\n\r\n",
         "Energi f\xF6rtj\xE4nar respekt och f\xE5r inte sl\xF6sas bort. Kelvara har skickat "
         "gl\xF6"
         "dlampan Lumo f\xF6r att hj\xE4lpa husets lite gl\xF6mska hyresg\xE4ster. Ditt "
         "uppdrag \xE4r att hj\xE4lpa Lumo att sl\xE4"
         "cka alla lampor som hyresg\xE4sterna "
         "l\xE4mnar t\xE4nda efter sig n\xE4r de g\xE5r fr\xE5n ett rum till ett annat.\r\n\r\n"
         "N\xE4r n\xE5gon l\xE4mnar ett rum med lampan t\xE4nd startar en energim\xE4tare. Ju "
         "snabbare lampan sl\xE4"
         "cks, desto fler po\xE4ng f\xE5r du. H\xE5ll ocks\xE5 ett \xF6ga "
         "p\xE5 den totala energif\xF6rbrukningen: sl\xF6sas f\xF6r mycket energi f\xF6rlorar Lumo "
         "en av sina tre gl\xF6"
         "dlampor.\r\n\r\n"
         "Du har ocks\xE5 ett andra uppdrag: att stoppa olyckor som orsakas av pojken Fiddler, som "
         "inte kan l\xE5ta bli att leka med elen. N\xE4r han dyker upp g\xE4ller det att snabbt ta "
         "sig fram till honom!\r\n\r\n"
         "Om du klarar dig tills tiden tar slut st\xE4ller Lumo en klurig fr\xE5ga om el. Ett "
         "r\xE4tt svar ger 100 bonuspo\xE4ng.\r\n\r\n"
         "- Med upp- och nedpilarna i trapphuset flyttar du Lumo mellan v\xE5ningarna.\r\n\r\n"
         "- Med h\xF6ger- och v\xE4nsterpilarna flyttar du Lumo mellan rummen.\r\n\r\n"
         "- Med mellanslagstangenten sl\xE4"
         "cker du lampan i ett tomt rum eller stoppar Fiddler "
         "fr\xE5n att leka med elen.\r\n\r\n"
         "Lycka till!\r\n\r\n"},
        {"[txt_info_comporules_head]", "Rules of competition", "T\xE4vlingsregler"},
        {"[txt_info_comporules_body]",
         "The competition is open only to residents of Sweden, but games with competitions for "
         "residents of other countries are found at "s +
             publisherWeb + ".\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
         "H\xF6stens t\xE4vling i Kelvara Energy Saver \xE4r \xF6ppen f\xF6r de skolor som Kelvara "
         "har informerat. Den sj\xE4tteklass som f\xE5r b\xE4st resultat vinner 5 000 kronor till "
         "sin klassresa. F\xF6r att komma med p\xE5 topplistan beh\xF6ver du ett eget "
         "anv\xE4ndarnamn som du f\xE5r fr\xE5n Kelvaras skolinformat\xF6rer. T\xE4vlingen "
         "p\xE5g\xE5r fr\xE5n den 23 augusti till den 29 december. Mer information om t\xE4vlingen "
         "och om hur du anm\xE4ler er klass finns p\xE5 "s +
             clientWeb + "/skola.\r\n"},
        {"[txt_info_ovista_head]", "About " + siteName, "Om " + siteName},
        {"[txt_info_ovista_body]",
         "O-VISTA combines business with pleasure. Companies that want to market themselves pay for "
         "fun promotional games, and you as a player get the games free of charge instead of "
         "ordinary advertising. The advertiser reaches people in a friendly way, and you get good "
         "fun without paying a penny for it.\r\n\r\n"
         "New games are added all the time. You subscribe free of charge by becoming a member at "s +
             publisherWeb +
             ", and you can end your membership whenever you like. As a member you are told about every "
             "new game as soon as it is released. Most of the games also have competitions of their "
             "own, and in every game's competition you can win prizes. Being a member never costs you "
             "anything at all.\r\n\r\n"
             "All rights to the O-VISTA concept are owned by the company that publishes the O-VISTA "
             "games.\r\n\r\n"
             "Are you an advertiser who would like to have a game of your own developed? Write to us at " +
             contactMail + " and tell us about your ideas.\r\n\r\n",
         "O-VISTA f\xF6renar nytta med n\xF6je. F\xF6retag som vill marknadsf\xF6ra sig betalar "
         "f\xF6r roliga reklamspel, och du som spelare f\xE5r spelen gratis i st\xE4llet f\xF6r "
         "vanlig reklam. Annons\xF6ren n\xE5r ut p\xE5 ett trevligt s\xE4tt, och du f\xE5r bra "
         "underh\xE5llning utan att betala ett \xF6re f\xF6r den.\r\n\r\n"
         "Nya spel tillkommer hela tiden. Du prenumererar gratis genom att bli medlem p\xE5 "s +
             publisherWeb +
             ", och du kan avsluta ditt medlemskap n\xE4r du vill. Som medlem f\xE5r du veta n\xE4r ett "
             "nytt spel sl\xE4pps. De flesta spelen har ocks\xE5 egna t\xE4vlingar, och i varje spels "
             "t\xE4vling kan du vinna priser. Medlemskapet kostar ingenting och du beh\xF6ver aldrig "
             "k\xF6pa n\xE5got.\r\n\r\n"
             "Alla r\xE4ttigheter till O-VISTA-konceptet \xE4gs av det f\xF6retag som ger ut "
             "O-VISTA-spelen.\r\n\r\n"
             "\xC4r du annons\xF6r och vill l\xE5ta utveckla ett eget spel? Skriv g\xE4rna till oss "
             "p\xE5 " +
             contactMail +
             " och ber\xE4tta om dina id\xE9"
             "er. Vi ber\xE4ttar g\xE4rna mer om hur allt g\xE5r "
             "till.\r\n\r\n"},
        {"[ok]", "OK", "OK"},
        {"[cancel]", "Cancel", "Avbryt"},
        {"[yes]", "Yes", "Ja"},
        {"[no]", "No", "Nej"},
        {"[regquery_head]", "Register your score", "Registrera po\xE4ng"},
        {"[regquery_body]",
         "Do you want to register your score and join in the competition? (requires Internet "
         "connection)",
         "Vill du registrera din po\xE4ng och vara med och t\xE4vla? (kr\xE4ver Internetanslutning)"},
        {"[reg_head_begin]", "Register your score (", "Registrera din po\xE4ng ("},
        {"[reg_head_end]", ")", ")"},
        {"[reg_body]",
         "Only members of O-VISTA can register a score. Signing up is free: simply click [New User] "
         "below. As a member, you will also receive all the new games with competitions.\r\n\r\n"
         "If you are not connected to the Internet, you will automatically go online.",
         "Endast medlemmar i O-VISTA kan registrera sina po\xE4ng. Det \xE4r gratis att bli medlem: "
         "klicka bara p\xE5 [Ny anv\xE4ndare] nedan. Som medlem f\xE5r du \xE4ven nya spel med "
         "t\xE4vlingar.\r\n\r\n"
         "Om du inte \xE4r ansluten till Internet kommer du automatiskt att bli uppkopplad."},
        {"[reg_newuser_btn]", "New User", "Ny anv\xE4ndare"},
        {"[reg_sending_btn]", "Sending...", "Skickar..."},
        {"[reg_again_btn]", "Try again", "F\xF6rs\xF6k igen"},
        {"[reg_user_grp]", "Username (e-mail address)", "Anv\xE4ndarnamn (e-postadress)"},
        {"[reg_passwd_grp]", "Password", "L\xF6senord"},
        {"[regok_head]", "Reg OK", "Tack f\xF6r din registrering!"},
        {"[regok_body]",
         "Your score has been recorded. You will now be taken to "s + publisherWeb +
             ", where you can see the high-score list of this game, download other games, challenge "
             "your friends and create your own high-score lists.",
         "Dina po\xE4ng \xE4r registrerade. Du kommer nu till "s + publisherWeb +
             ", d\xE4r du kan se spelets topplista, ladda ner fler roliga spel, utmana alla dina "
             "v\xE4nner och skapa egna topplistor."},
        {"[mnu_game]", "Game", "Spel"},
        {"[mnu_game_new]", "New Game (F1)", "Nytt spel (F1)"},
        {"[mnu_game_start]", "Start Game (space)", "Starta spel (mellanslag)"},
        {"[mnu_game_quit]", "Quit (Alt+F4)", "Avsluta (Alt+F4)"},
        {"[mnu_info]", "Info", "Info"},
        {"[mnu_info_gamerules]", "How to play", "Spelinstruktioner"},
        {"[mnu_info_compoinfo]", "Info about competition", "T\xE4vlingsinformation"},
        {"[mnu_info_comporules]", "Rules of competition", "T\xE4vlingsregler"},
        {"[mnu_info_ovista]", "About " + siteName, "Om " + siteName},
        {"[mnu_inet]", "Internet", "Internet"},
        {"[mnu_inet_reg]", "Register score", "Registrera po\xE4ng"},
        {"[mnu_inet_send]", "Send the game to a friend", "Skicka spelet till en v\xE4n"},
        {"[mnu_inet_ovista]", publisherWeb, publisherWeb},
        {"[mnu_inet_client]", clientWeb, clientWeb},
        {"[mnu_settings]", "Settings", "Inst\xE4llningar"},
        {"[mnu_settings_mus_on]", "Music On", "Musik P\xE5"},
        {"[mnu_settings_mus_off]", "Music Off", "Musik Av"},
        {"[mnu_settings_sfx_on]", "Sound Fx On", "Ljudeffekter P\xE5"},
        {"[mnu_settings_sfx_off]", "Sound Fx Off", "Ljudeffekter Av"},
        {"[mnu_lang]", "Language", "Language"},
        {"[mnu_lang_eng]", "English", "English"},
        {"[mnu_lang_fin]", "Finnish", "Finnish"},
        {"[mnu_lang_swe]", "Swedish", "Swedish"},
        {"[bgrp_gamerules]", "How to play", "Spelinstruktioner"},
        {"[bgrp_compoinfo]", "Info about\ncompetition", "T\xE4vlings-\ninformation"},
        {"[bgrp_comporules]", "Rules of\ncompetition", "T\xE4vlings-\nregler"},
        {"[bgrp_reg]", "Register score", "Registrera po\xE4ng"},
        {"[bgrp_send]", "Send the game\nto a friend", "Skicka spelet\ntill en v\xE4n"},
        {"[bgrp_ovistawww]", publisherWeb, publisherWeb},
        {"[bgrp_clientwww]", clientWeb, clientWeb},
        {"[sendgame_head]", "Send the game to a friend", "Skicka spelet till en v\xE4n"},
        {"[sendgame_body]",
         "Send the game to a friend! Type your e-mail address in the first field and your friend's "
         "e-mail address in the second field and end by clicking [Send]. You will then "
         "automatically be connected to the Internet and our server will send the game by e-mail to "
         "your friend, naming you as the sender.\r\n\r\n",
         "Skicka spelet till en v\xE4n! Skriv din e-postadress i det f\xF6rsta f\xE4ltet och din "
         "v\xE4ns e-postadress i det andra och avsluta med att klicka p\xE5 [Skicka]. Du kommer "
         "d\xE5 automatiskt att anslutas till Internet och v\xE5r server kommer att skicka spelet "
         "via e-post till din v\xE4n med dig som avs\xE4ndare.\r\n\r\n"},
        {"[sendgame_sender]", "Your e-mail address (sender):", "Din e-postadress (avs\xE4ndare):"},
        {"[sendgame_recipient]",
         "Your friend's e-mail address (recipient):", "Din v\xE4ns e-postadress (mottagare):"},
        {"[sendgame_send]", "Send", "Skicka"},
        {"[sent_head]", "The game has been sent", "Spelet \xE4r nu skickat"},
        {"[sent_body]", "Do you want to send the game to more friends now?",
         "Vill du skicka spelet till fler v\xE4nner nu?"},
        {"[space_continue]", "Press space to continue...", "Mellanslag f\xF6r att forts\xE4tta..."},
        {"[mnu_game_pause]", "Pause (P)", "Paus (P)"},
        {"[mnu_settings_mus_up]", "Music Louder (F6)", "Musik H\xF6gre (F6)"},
        {"[mnu_settings_mus_down]", "Music Softer (F5)", "Musik L\xE4gre (F5)"},
        {"[mnu_settings_sfx_up]", "Sound Fx Louder (F8)", "Ljudeffekter H\xF6gre (F8)"},
        {"[mnu_settings_sfx_down]", "Sound Fx Softer (F7)", "Ljudeffekter L\xE4gre (F7)"},
        {"[mnu_settings_mute]", "Mute (M)", "Tyst (M)"},
        {"[mnu_settings_focus_pause]", "Pause in the Background", "Paus i Bakgrunden"},
        {"[mnu_window]", "Window", "F\xF6nster"},
        {"[mnu_window_1x]", "Size 1x", "Storlek 1x"},
        {"[mnu_window_2x]", "Size 2x", "Storlek 2x"},
        {"[mnu_window_3x]", "Size 3x", "Storlek 3x"},
        {"[mnu_window_4x]", "Size 4x", "Storlek 4x"},
        {"[mnu_window_larger]", "Larger (Ctrl+Plus)", "St\xF6rre (Ctrl+Plus)"},
        {"[mnu_window_smaller]", "Smaller (Ctrl+Minus)", "Mindre (Ctrl+Minus)"},
        {"[mnu_window_full]", "Full Screen (F11)", "Helsk\xE4rm (F11)"},
        {"[mnu_window_shot]", "Screenshot (F12)", "Sk\xE4rmbild (F12)"},
        {"[mnu_window_shot_full]", "Screenshot of the Window (Shift+F12)",
         "Sk\xE4rmbild av F\xF6nstret (Shift+F12)"},
        {"[txt_pause]", "PAUSE", "PAUS"},
        {"[note_music]", "Music", "Musik"},
        {"[note_effects]", "Sound effects", "Ljudeffekter"},
        {"[note_muted]", "Sound muted", "Ljudet av"},
        {"[note_unmuted]", "Sound on", "Ljudet p\xE5"},
        {"[note_shot]", "Screenshot saved:", "Sk\xE4rmbild sparad:"},
        {"[note_shot_failed]", "Screenshot not saved:", "Sk\xE4rmbilden sparades inte:"},
        {"[reg_err_noconnection]", "No connection to the score server.",
         "Ingen anslutning till po\xE4ngservern."},
        {"[reg_err_timeout]", "The score server did not answer in time.",
         "Po\xE4ngservern svarade inte i tid."},
        {"[reg_err_server]", "The score server answered with an error",
         "Po\xE4ngservern svarade med ett fel"},
        {"[sendgame_err_sender]", "Type your e-mail address (sender).",
         "Skriv din e-postadress (avs\xE4ndare)."},
        {"[sendgame_err_recipient]", "Type your friend's e-mail address.", "Skriv din v\xE4ns e-postadress."},
        {"[reg_err_password]", "Wrong password for this user name. The page that opened gives you a new one.",
         "Fel l\xF6senord f\xF6r det h\xE4r anv\xE4ndarnamnet. P\xE5 sidan som \xF6ppnades f\xE5r du ett nytt."},
        {"[reg_err_unknown]",
         "There is no account with this user name. Sign up on the page that opened, then try again.",
         "Det finns inget konto med det h\xE4r anv\xE4ndarnamnet. Bli medlem p\xE5 sidan som \xF6ppnades och "
         "f\xF6rs\xF6k sedan igen."},
        {"[reg_err_library]",
         "The internet library is missing. The page that opened tells you how to get it.",
         "Internetbiblioteket saknas. Sidan som \xF6ppnades ber\xE4ttar hur du skaffar det."},
        {"[regquery_score]", "The score offered:", "Po\xE4ngen som registreras:"},
        {"[mnu_inet_scores]", "High-score List", "Topplista"},
        {"[reg_not_now]", "You can register your score on the title screen or once the game is over.",
         "Du kan registrera din po\xE4ng p\xE5 startsidan eller n\xE4r spelet \xE4r slut."},
        {"[reg_nothing]", "There is no new score to register. Finish a game with more than 0 points first.",
         "Det finns ingen ny po\xE4ng att registrera. Spela f\xF6rst klart ett spel med mer \xE4n 0 po\xE4ng."},
    };
}

// Picks one column of the table through a pointer to member, so one loop serves both languages.
// The result has one entry per row in the order of the table, which is what gives both languages
// the same keys in the same places.
std::vector<TableEntry> entries(std::string Texts::*language) {
    // Holds the chosen language only; the other column is destroyed with the temporary rows when
    // the loop ends.
    std::vector<TableEntry> out;
    // The range-for keeps the temporary vector alive until the loop is done. The reference must
    // not be const: std::move on a const string would quietly copy it, and the longest texts run
    // to well over a thousand bytes. Each row is visited once, so no text is read after it has
    // been moved out.
    for (Texts& t : bothLanguages()) out.push_back({t.key, std::move(t.*language)});
    return out;
}

}  // namespace

// The first entry pairs "[txt_info_gamerules_head]" with "How to play". Every call returns a fresh
// vector owned by the caller, so changing it cannot affect a later load.
std::vector<TableEntry> englishEntries() { return entries(&Texts::english); }

// The same keys in the same order as englishEntries(), so the first entry is again
// "[txt_info_gamerules_head]", now with "Spelinstruktioner". A few texts are the same in both
// languages on purpose of the table's own rows: the addresses, "Info", "Internet", "OK" and the
// names in the language menu.
std::vector<TableEntry> swedishEntries() { return entries(&Texts::swedish); }

}  // namespace text
