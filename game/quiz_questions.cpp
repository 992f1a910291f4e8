// The quiz question table: 20 questions about electricity in Swedish, in Windows-1252, and their
// English translation.
// Every line is stored padded with spaces; leading spaces place the text within its box.
#include "game/quiz_questions.h"

namespace game {

namespace {

// Answer 0 of every question is the right one.
const QuizQuestion table[quizQuestionCount] = {
    // 1
    {{
         "Varf\xF6r \xE4r m\xE4n-    ",
         "niskan ledande    ",
         "material?         ",
         "                  ",
     },
     {
         {
             " Kroppen           ",
             "   best\xE5r          ",
             "     av ca         ",
             "        65%        ",
             "         v\xE4tska    ",
             "                   ",
         },
         {
             " Kroppen           ",
             "   best\xE5r          ",
             "     av ca         ",
             "        30%        ",
             "         v\xE4tska    ",
             "                   ",
         },
         {
             " Kroppen           ",
             "   best\xE5r          ",
             "     av ca         ",
             "        99%        ",
             "         v\xE4tska    ",
             "                   ",
         },
     }},
    // 2
    {{
         "Varf\xF6r kan man    ",
         "fastna d\xE4r det    ",
         "\xE4r str\xF6m?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "Musklerna          ",
             "      dras         ",
             "       samman      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Sp\xE4nningen      ",
             "      \xE4r h\xF6g       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Str\xF6mmen       ",
             "      tar slut     ",
             "                   ",
             "                   ",
         },
     }},
    // 3
    {{
         "Vad \xE4r tr\xE5"
         "den i   ",
         "en gl\xF6"
         "dlampa      ",
         "gjord av?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "    Volfram        ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Koppar         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "     St\xE5l          ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 4
    {{
         "Hur h\xF6g temperatur",
         "t\xE5l tr\xE5"
         "den i en   ",
         "gl\xF6"
         "dlampa?        ",
         "                  ",
     },
     {
         {
             "                   ",
             "   ca              ",
             "     3400          ",
             "       grader      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "   ca              ",
             "     1000          ",
             "       grader      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "   ca              ",
             "    100000         ",
             "       grader      ",
             "                   ",
             "                   ",
         },
     }},
    // 5
    {{
         "Hur k\xE4nns det f\xF6r ",
         "ett djur som r\xF6r  ",
         "vid ett           ",
         "elst\xE4ngsel?       ",
     },
     {
         {
             "                   ",
             " Som ett           ",
             "    piskrapp       ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Som en            ",
             "    kittling       ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Som en            ",
             "    smekning       ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 6
    {{
         "Hur h\xF6r man b\xE4st  ",
         "musik i badrummet?",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  Sjunger          ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Tar in           ",
             "      radion       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Tar in           ",
             "       TVn         ",
             "                   ",
             "                   ",
         },
     }},
    // 7
    {{
         "Vad g\xF6r man om    ",
         "br\xF6"
         "d fastnar      ",
         "i br\xF6"
         "drosten?     ",
         "                  ",
     },
     {
         {
             "                   ",
             "   Drar            ",
             "  ut sladden       ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Tar upp           ",
             "  det med en       ",
             "   plast eller     ",
             "       tr\xE4kniv     ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Anv\xE4nder         ",
             "    en gaffel      ",
             "                   ",
             "                   ",
         },
     }},
    // 8
    {{
         "Vad \xE4r en         ",
         "jordfelsbrytare   ",
         "bra till?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "  Bryta            ",
             " str\xF6mmen vid      ",
             "      fel          ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "  Kolla            ",
             " om marken         ",
             "     \xE4r bra        ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Prova             ",
             "   gl\xF6"
             "dlampor      ",
             "                   ",
             "                   ",
         },
     }},
    // 9
    {{
         "Varf\xF6r kan en     ",
         "f\xE5gel sitta p\xE5    ",
         "en elledning?     ",
         "                  ",
     },
     {
         {
             " Han r\xF6r           ",
             " inte vid          ",
             "en annan ledning   ",
             "   eller marken    ",
             "       samtidigt   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Han \xE4r            ",
             "   isolerad        ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Han \xE4r  inte      ",
             "   ledande         ",
             "      material     ",
             "                   ",
         },
     }},
    // 10
    {{
         "Varf\xF6r ska man    ",
         "inte sparka p\xE5    ",
         "en lyktstolpe?    ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  Den kan bli      ",
             "  str\xF6mf\xF6rande     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Det kan bli      ",
             "   en buckla       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Skon kan g\xE5      ",
             "     s\xF6nder        ",
             "                   ",
             "                   ",
         },
     }},
    // 11
    {{
         "Vad kan lampan i  ",
         "en lyktstolpe     ",
         "inneh\xE5lla?        ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  Kvicksilver      ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Vatten          ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Luft           ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 12
    {{
         "Vad m\xE4ter man     ",
         "effekt i?         ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "    Watt           ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Volt           ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Ampere          ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 13
    {{
         "Hur kan man       ",
         "lagra el?         ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  i batterier      ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " i str\xF6mbrytare    ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " i generatorer     ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 14
    {{
         "Vilken sp\xE4nning   ",
         "f\xE5r man ha i bad- ",
         "rummet utan       ",
         "jordfelsbrytare?  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  110 Volt         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  230 Volt         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  380 Volt         ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 15
    {{
         "Vad kallas polerna",
         "p\xE5 ett batteri?   ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             " Plus och minus    ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Fas och nolla     ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Ett och tv\xE5      ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 16
    {{
         "Hur sl\xE4"
         "cker man   ",
         "en elljusstake?   ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             " Drar ut           ",
             " sladden eller     ",
             "   sl\xE5r fr\xE5n       ",
             "     str\xF6mbrytaren ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Skruvar loss      ",
             "    en lampa       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " S\xE4tter n\xE5got      ",
             "      \xF6ver         ",
             "                   ",
             "                   ",
         },
     }},
    // 17
    {{
         "N\xE4r kan en kanin  ",
         "vara farlig?      ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             " N\xE4r han           ",
             "   biter i         ",
             "    en ledning     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " N\xE4r han           ",
             "   biter i         ",
             "      mattan       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " N\xE4r han           ",
             "   biter i         ",
             "       buren       ",
             "                   ",
             "                   ",
         },
     }},
    // 18
    {{
         "Vad g\xF6r du om ett ",
         "kabelsk\xE5p st\xE5r    ",
         "\xF6ppet?            ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "   Ringer          ",
             "  energiverket     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   F\xF6rs\xF6ker        ",
             "     laga det      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Springer        ",
             "      vidare       ",
             "                   ",
             "                   ",
         },
     }},
    // 19
    {{
         "Vad ska man g\xF6ra  ",
         "n\xE4r man byter     ",
         "gl\xF6"
         "dlampor?       ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "   Bryta           ",
             " str\xF6mmen noga     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Titta noga       ",
             "    p\xE5 lampan      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "  Kolla            ",
             " med fingret       ",
             "   d\xE4r lampan      ",
             "      skall sitta  ",
             "                   ",
         },
     }},
    // 20
    {{
         "Varf\xF6r f\xE5r man    ",
         "inte dra en       ",
         "f\xF6rl\xE4ngningssladd ",
         "\xF6ver en tr\xF6skel?  ",
     },
     {
         {
             "                   ",
             " Den kan           ",
             " bli kl\xE4md och     ",
             "   str\xF6mf\xF6rande    ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Den kan bli      ",
             "    f\xF6r l\xE5ng       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Den kan f\xE5       ",
             "    knutstr\xF6m      ",
             "                   ",
             "                   ",
         },
     }},
};

// The same questions in English, for the game in English: answer 0 is the right one, and the
// lines keep the widths and the places of the Swedish ones.
const QuizQuestion englishTable[quizQuestionCount] = {
    // 1
    {{
         "Why does the human",
         "body conduct      ",
         "electricity?      ",
         "                  ",
     },
     {
         {
             " The body          ",
             "   is about        ",
             "     65 per cent   ",
             "         water     ",
             "                   ",
             "                   ",
         },
         {
             " The body          ",
             "   is about        ",
             "     30 per cent   ",
             "         water     ",
             "                   ",
             "                   ",
         },
         {
             " The body          ",
             "   is about        ",
             "     99 per cent   ",
             "         water     ",
             "                   ",
             "                   ",
         },
     }},
    // 2
    {{
         "Why can you get   ",
         "stuck where there ",
         "is current?       ",
         "                  ",
     },
     {
         {
             "                   ",
             "The muscles        ",
             "      contract     ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   The voltage     ",
             "      is high      ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    The current    ",
             "      runs out     ",
             "                   ",
             "                   ",
         },
     }},
    // 3
    {{
         "What is the wire  ",
         "in a light bulb   ",
         "made of?          ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "    Tungsten       ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Copper         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "     Steel         ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 4
    {{
         "How hot can the   ",
         "wire in a light   ",
         "bulb get?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "   about           ",
             "     3400          ",
             "       degrees     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "   about           ",
             "     1000          ",
             "       degrees     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "   about           ",
             "    100000         ",
             "       degrees     ",
             "                   ",
             "                   ",
         },
     }},
    // 5
    {{
         "How does it feel  ",
         "for an animal to  ",
         "touch an electric ",
         "fence?            ",
     },
     {
         {
             "                   ",
             " Like the lash     ",
             "    of a whip      ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Like a            ",
             "    tickle         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Like a            ",
             "    caress         ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 6
    {{
         "How do you best   ",
         "hear music in the ",
         "bathroom?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  You sing         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  You bring in     ",
             "      the radio    ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  You bring in     ",
             "       the TV      ",
             "                   ",
             "                   ",
         },
     }},
    // 7
    {{
         "What do you do if ",
         "bread gets stuck  ",
         "in the toaster?   ",
         "                  ",
     },
     {
         {
             "                   ",
             "   Pull out        ",
             "  the plug         ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " Take it out       ",
             "  with a plastic   ",
             "   or wooden       ",
             "       knife       ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Use              ",
             "    a fork         ",
             "                   ",
             "                   ",
         },
     }},
    // 8
    {{
         "What is an earth- ",
         "leakage breaker   ",
         "good for?         ",
         "                  ",
     },
     {
         {
             "                   ",
             "  Breaking the     ",
             " current when      ",
             "  something fails  ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "  Checking if      ",
             " the ground        ",
             "     is good       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Testing           ",
             "   light bulbs     ",
             "                   ",
             "                   ",
         },
     }},
    // 9
    {{
         "Why can a bird sit",
         "on a power line?  ",
         "                  ",
         "                  ",
     },
     {
         {
             " It does not       ",
             " touch another     ",
             "line or the        ",
             "   ground at       ",
             "     the same time ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " It is             ",
             "   insulated       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " It is not         ",
             "   a conducting    ",
             "      material     ",
             "                   ",
         },
     }},
    // 10
    {{
         "Why should you not",
         "kick a lamp post? ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  It may carry     ",
             "     current       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  It may get       ",
             "   a dent          ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  The shoe may     ",
             "     break         ",
             "                   ",
             "                   ",
         },
     }},
    // 11
    {{
         "What can the lamp ",
         "of a street light ",
         "contain?          ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  Mercury          ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Water           ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Air            ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 12
    {{
         "What is power     ",
         "measured in?      ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "    Watts          ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "    Volts          ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Amperes         ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 13
    {{
         "How can you       ",
         "store electricity?",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  In batteries     ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " In switches       ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " In generators     ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 14
    {{
         "Which voltage is  ",
         "allowed in a bath-",
         "room with no earth",
         "leakage breaker?  ",
     },
     {
         {
             "                   ",
             "                   ",
             "  110 volts        ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  230 volts        ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  380 volts        ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 15
    {{
         "What are the poles",
         "of a battery      ",
         "called?           ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             " Plus and minus    ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Phase and neutral ",
             "                   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  One and two      ",
             "                   ",
             "                   ",
             "                   ",
         },
     }},
    // 16
    {{
         "How do you put out",
         "an electric       ",
         "candlestick?      ",
         "                  ",
     },
     {
         {
             "                   ",
             " Pull out          ",
             " the plug or       ",
             "   turn off        ",
             "     the switch    ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Unscrew           ",
             "    a bulb         ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             " Put something     ",
             "      over it      ",
             "                   ",
             "                   ",
         },
     }},
    // 17
    {{
         "When can a rabbit ",
         "be dangerous?     ",
         "                  ",
         "                  ",
     },
     {
         {
             "                   ",
             " When it           ",
             "   bites           ",
             "    a cable        ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " When it           ",
             "   bites           ",
             "      the carpet   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             " When it           ",
             "   bites           ",
             "       its cage    ",
             "                   ",
             "                   ",
         },
     }},
    // 18
    {{
         "What do you do if ",
         "a cable cabinet   ",
         "is open?          ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "   Call the        ",
             "  power company    ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Try to          ",
             "     repair it     ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "   Run             ",
             "      on           ",
             "                   ",
             "                   ",
         },
     }},
    // 19
    {{
         "What must you do  ",
         "when you change   ",
         "light bulbs?      ",
         "                  ",
     },
     {
         {
             "                   ",
             "                   ",
             "   Switch the      ",
             " current off       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  Look closely     ",
             "    at the bulb    ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "  Feel             ",
             " with a finger     ",
             "   where the bulb  ",
             "      goes         ",
             "                   ",
         },
     }},
    // 20
    {{
         "Why must you not  ",
         "run an extension  ",
         "cord over a       ",
         "threshold?        ",
     },
     {
         {
             "                   ",
             " It can            ",
             " be pinched and    ",
             "   carry current   ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  It can get       ",
             "    too long       ",
             "                   ",
             "                   ",
         },
         {
             "                   ",
             "                   ",
             "  It can get       ",
             "    knot current   ",
             "                   ",
             "                   ",
         },
     }},
};

}  // namespace

// Gives the Swedish question at a position counted from 0, so index 0 is the entry marked 1 and
// index 19 the one marked 20. The result refers to the constant table itself, which lasts as long
// as the program, so callers may keep the reference and have nothing to free. updateQuiz() never
// looks at the text: it judges by position alone, (quizRotation + quizCursor) % quizAnswerCount ==
// 0. Rotation 7 with cursor 2 gives 9 % 3 = 0, the right answer, so moving an entry's answers
// around would make a wrong one count as right.
const QuizQuestion& quizQuestion(int index) {
    // An index outside the table falls back to the first question instead of reading past the
    // array: -1 and 20 both become 0, while 19 stays. updateQuiz() draws quizQuestion with
    // below(quizQuestionCount), so in ordinary play the value is already in range.
    if (index < 0 || index >= quizQuestionCount) index = 0;
    return table[index];
}

// Gives the English wording for the same index that quizQuestion() takes. drawQuiz() reads the
// language setting at each drawing and passes the same quizQuestion either way, so both tables
// must hold the same question at the same index, with its answers in the same order. Otherwise a
// change of language would swap the question under the player, and the choice judged by position
// would no longer match the text on screen.
const QuizQuestion& quizQuestionInEnglish(int index) {
    // The same fallback as for Swedish, so an index out of range leads to the same first question
    // in both languages.
    if (index < 0 || index >= quizQuestionCount) index = 0;
    // Both tables take their size from quizQuestionCount. Raising it without adding entries to
    // each still compiles, since C++ fills the missing elements of an array with empty values, and
    // random draws could then pick a question without text. Lowering it below the number of
    // entries stops the compilation.
    return englishTable[index];
}

}  // namespace game
