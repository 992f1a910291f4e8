// The register question, the login dialog and the send-game dialog over the scripted dialog
// host, with a scripted internet library and a recording browser.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "online/dialog_templates.h"
#include "online/online_services.h"
#include "online_test_support.h"
#include "platform/fake/fixed_system_info.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/fake/scripted_dialogs.h"
#include "platform/fake/scripted_http_client.h"
#include "text/text_table.h"

using namespace online;
using onlinetest::readForm;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::fake::ScriptedDialog;

namespace {

// Lets a test look at the dialog while the request is under way.
class ObservedHttpClient : public platform::fake::ScriptedHttpClient {
public:
    // Runs at the start of each post; leave it empty for plain scripted behaviour. Post runs on
    // another thread than the dialog script: in the cancel test this hook blocks while the script
    // goes on ticking and pressing keys. Hooks here capture locals of the test by reference, so no
    // post may start after those have gone out of scope.
    std::function<void()> onPost;
    std::optional<std::string> post(std::string_view path, std::string_view header, std::string_view body,
                                    std::size_t maxReply) override {
        // The hook comes before the scripted reply is fetched, so it sees the dialog in its
        // sending state, and a hook that blocks holds the reply back.
        if (onPost) onPost();
        return ScriptedHttpClient::post(path, header, body, maxReply);
    }
};

// Wires one OnlineServices to fakes for network, browser, store and dialogs. A test first queues
// what the outside world will answer (http replies, message box answers, a dialog script), then
// makes one blocking call such as login(), and afterwards reads what the fakes recorded. Queueing
// has to come first because the dialog has already run to its end when the call returns.
class OnlineDialogs : public testing::Test {
protected:
    // The services keep reading this same text table, so a test can load Swedish later and the
    // next dialog it opens is in Swedish.
    void SetUp() override {
        text.loadEnglish();
        // The three hosts differ so that an expected address also proves which of them was used.
        online = std::make_unique<OnlineServices>(OnlinePlatform{http, browser, system, store, dialogs}, text,
                                                  Endpoints{"score.example", "web.example", "go.example"},
                                                  onlinetest::testKey);
        // Fills in the record (version 1, game 23, last login) and the machine identity that the
        // expected addresses contain.
        online->prepareAtStartup();
        setBest(1234);
    }

    // As the best score's owner keeps it: the value for the dialog, its stored form in the record.
    void setBest(std::int32_t score) {
        // The cells and the plain score describe the same number and must change together. The
        // form carries both, and a test decodes the cells back to the score.
        online->record().checks = protocol::CounterCells::encode(score);
        scores.bestScore = score;
    }

    // Runs the login dialog with a script; returns its record.
    platform::fake::ScriptedDialogs::Record login(std::function<void(ScriptedDialog&)> script) {
        // A null script leaves the dialog untouched, for tests that only look at how it opens.
        dialogs.queue(std::move(script));
        outcome = online->runLogin(scores);
        // The last run is the one just made. It is returned by value, so a test can keep it while
        // further dialogs run.
        return dialogs.runs().back();
    }

    // Builds a script that makes one complete attempt. The strings are captured by copy because
    // the script runs after this function has returned.
    static std::function<void(ScriptedDialog&)> typeAndOk(std::string user, std::string password) {
        return [=](ScriptedDialog& d) {
            d.type(dlg::loginUser, user);
            d.type(dlg::loginPassword, password);
            d.press(dlg::loginOk);
            d.runTicker();  // the dialog's event loop, until the attempt has been answered
        };
    }

    // The fakes, the text table and the scores are declared before `online`, so they are destroyed
    // after it and outlive the services that use them. Keep `online` last.
    platform::fake::MemoryStore store;
    platform::fake::FixedSystemInfo system;
    platform::fake::RecordingBrowser browser;
    platform::fake::ScriptedDialogs dialogs;
    ObservedHttpClient http;
    text::TextTable text;
    // These numbers come back in the form: 1234 as f4, 5000 as f5, and 100000 + 20000 = 120000 as
    // f5b.
    ScoreContext scores{1234, 5000, 100000, 20000, {}};
    LoginOutcome outcome;  // of the last login()
    std::unique_ptr<OnlineServices> online;
};

}  // namespace

// The return value is the answer: false for Escape and for the No button, true for Return, which
// presses the default button. Each of the three ways must also end the dialog.
TEST_F(OnlineDialogs, RegisterQuestionNamesItsScoreAndEscapeAnswersNo) {
    dialogs.queue([](ScriptedDialog& d) { d.pressEscape(); });
    EXPECT_FALSE(online->runRegisterQuery(1234));
    auto run = dialogs.runs().back();
    EXPECT_EQ(run.resourceId, 135);
    EXPECT_EQ(run.titleAtOpen, "Register your score");
    EXPECT_EQ(run.textsAtOpen[dlg::queryYes], "Yes");
    EXPECT_EQ(run.textsAtOpen[dlg::queryNo], "No");
    // The expected body takes its wording from the text table, so only the blank line and the
    // score line after it are fixed here.
    EXPECT_EQ(run.textsAtOpen[dlg::queryBody],
              text.lookup("[regquery_body]") + "\r\n\r\nThe score offered: 1234");
    EXPECT_EQ(run.focusAtOpen, dlg::queryYes);
    EXPECT_TRUE(run.ended) << "Escape and the close box answer No";

    dialogs.queue([](ScriptedDialog& d) { d.press(dlg::queryNo); });
    EXPECT_FALSE(online->runRegisterQuery(1234));
    EXPECT_TRUE(dialogs.runs().back().ended);

    dialogs.queue([](ScriptedDialog& d) { d.pressReturn(); });  // Yes is the default
    EXPECT_TRUE(online->runRegisterQuery(1234));
    EXPECT_TRUE(dialogs.runs().back().ended);
}

// Opens the dialog once in each language with the same score, so a title that was built once and
// kept would fail the second half.
TEST_F(OnlineDialogs, LoginTitleCarriesTheBestScoreInBothLanguages) {
    EXPECT_EQ(login(nullptr).titleAtOpen, "Register your score (1234)");
    text.loadSwedish();
    auto run = login(nullptr);
    // The text is in a single-byte encoding: \xE4 is one character. The escape ends where it
    // should only because the letter after it is not a hex digit; before a letter from a to f the
    // literal would have to be split.
    EXPECT_EQ(run.titleAtOpen, "Registrera din po\xE4ng (1234)");
    EXPECT_EQ(run.textsAtOpen[dlg::loginCancel], "Avbryt");
    EXPECT_EQ(run.textsAtOpen[dlg::loginUserGroup], text.lookup("[reg_user_grp]"));
    EXPECT_EQ(run.textsAtOpen[dlg::loginBody], text.lookup("[reg_body]"));
}

// Focus goes to the first field that is still empty, user before password, and to OK when both are
// filled. With no user but the password "pw" it is therefore still the user field.
TEST_F(OnlineDialogs, LoginFocusFollowsWhatIsAlreadyKnown) {
    struct Case {
        const char* user;
        const char* password;
        int focus;
    } cases[] = {{"", "", dlg::loginUser},
                 {"", "pw", dlg::loginUser},
                 {"me@x.se", "", dlg::loginPassword},
                 {"me@x.se", "pw", dlg::loginOk}};
    for (const auto& c : cases) {
        // Written straight into the record, which is where the dialog takes the contents of its
        // fields from when it opens.
        online->record().userName = c.user;
        online->record().password = c.password;
        auto run = login(nullptr);
        EXPECT_EQ(run.focusAtOpen, c.focus) << c.user << "/" << c.password;
        EXPECT_EQ(run.textsAtOpen[dlg::loginUser], c.user);
        EXPECT_EQ(run.textsAtOpen[dlg::loginPassword], c.password);
    }
}

// With one field empty, OK must neither send nor close. The label is still "OK", not "Sending...",
// so no attempt was begun.
TEST_F(OnlineDialogs, OkWithAnEmptyFieldChangesNothing) {
    // Both fields are typed in each round, so the second pair cannot pass or fail on something
    // left over from the first.
    for (auto [user, password] : {std::pair{"me@x.se", ""}, std::pair{"", "secret"}}) {
        auto run = login(typeAndOk(user, password));
        EXPECT_FALSE(run.ended);
        EXPECT_EQ(run.texts[dlg::loginOk], "OK");
    }
    // Checked once after both rounds, since the posts add up over the whole test.
    EXPECT_TRUE(http.posts().empty());
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Cancelled);
}

// Follows a successful attempt from end to end: caption while sending, recorded box, stored login,
// user page and the form that was posted.
TEST_F(OnlineDialogs, ARecordedScoreIsReportedStoresTheLoginAndOpensTheUserPage) {
    // The reply is read by line: result code 0, version 1, then the one-time code that reappears
    // as logincode in the address.
    http.queueReply("0\r\n1\r\nQ7-x_y.z~\r\n");
    dialogs.queueAnswer(MessageAnswer::Ok);
    std::string captionWhileSending;
    // Set by the script before it presses OK, so the hook has a dialog to look at when the post
    // starts. It is valid only while that dialog runs.
    ScriptedDialog* open = nullptr;
    http.onPost = [&] { captionWhileSending = open->controlText(dlg::loginOk); };
    auto run = login([&](ScriptedDialog& d) {
        open = &d;
        typeAndOk("me@x.se", "p&ss word")(d);
    });

    EXPECT_EQ(captionWhileSending, "Sending...");
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(outcome.registered());
    EXPECT_EQ(outcome.resultCode, 0);
    EXPECT_EQ(scores.bestScore, 1234) << "the owner clears it, not the dialog";
    // The record's score is zero after a recorded attempt, while the caller's best score still
    // holds 1234.
    EXPECT_EQ(online->record().score, 0);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, text.lookup("[regok_body]"));
    EXPECT_EQ(dialogs.messages()[0].caption, "Reg OK");
    EXPECT_EQ(dialogs.messages()[0].buttons, MessageButtons::OkCancel);
    auto stored = store.read(OnlineServices::settingsKey, "lastLogin");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, platform::ValueType::Text);
    // Seven characters and the terminating zero make eight bytes. The explicit length is needed,
    // as a string built from the bare literal would stop at the zero.
    EXPECT_EQ(std::string(stored->data.begin(), stored->data.end()), std::string("me@x.se\0", 8));
    ASSERT_EQ(browser.opened.size(), 1u);
    // The one-time code logs the player in; the password is in no address.
    EXPECT_EQ(browser.opened[0],
              "https://web.example/user/default.asp?computerid=" + online->identity().text() +
                  "&gameid=23&loginname=me@x.se&logincode=Q7-x_y.z~&showable=1");
    // Only the first two lines of the reply are kept as the message; the one-time code is left
    // out.
    EXPECT_EQ(online->record().message, "0\r\n1");

    auto form = readForm(http.posts()[0].body);
    EXPECT_EQ(form["f1"], "me@x.se");
    // The password contains & and a blank, so this fails if the form does not escape its values:
    // the field would break off at "p".
    EXPECT_EQ(form["f3"], "p&ss word");
    EXPECT_EQ(form["f4"], "1234");
    EXPECT_EQ(form["f5"], "5000");
    EXPECT_EQ(form["f5b"], "120000");
    EXPECT_EQ(http.posts()[0].path, "/r0005.asp");
}

// Guards against a code that survives from an earlier attempt. The first login receives FIRSTCODE,
// but the Cancel answer keeps the page closed, so a kept code would show up in one of the later
// addresses.
TEST_F(OnlineDialogs, WithoutAFreshCodeTheUserPageAsksForTheLogin) {
    // The first answer's code is left unused; the second answer brings none, a third an unusable
    // one: neither may open the page with the first code.
    const char* later[] = {"0", "0\n1\ncode with blanks&x=1"};
    http.queueReply("0\n1\nFIRSTCODE");
    dialogs.queueAnswer(MessageAnswer::Cancel);
    login(typeAndOk("me@x.se", "secret"));
    for (const char* answer : later) {
        // Emptied in each round so that the single address checked below belongs to this attempt.
        browser.opened.clear();
        setBest(99);
        http.queueReply(answer);
        dialogs.queueAnswer(MessageAnswer::Ok);
        login(typeAndOk("me@x.se", "secret"));
        ASSERT_EQ(browser.opened.size(), 1u) << answer;
        // Without a usable code the login name is dropped from the address as well, not just the
        // code.
        EXPECT_EQ(browser.opened[0], "https://web.example/user/default.asp?computerid=" +
                                         online->identity().text() + "&gameid=23&showable=1")
            << answer;
    }
}

// Result 1 counts as registered just as 0 does. Storing the login depends on that result and not
// on the button in the box, which only decides whether the user page opens.
TEST_F(OnlineDialogs, CancelInTheRecordedBoxStillStoresTheLoginButOpensNothing) {
    http.queueReply("1");
    dialogs.queueAnswer(MessageAnswer::Cancel);
    auto run = login(typeAndOk("me@x.se", "pw"));
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(store.read(OnlineServices::settingsKey, "lastLogin"));
    EXPECT_TRUE(browser.opened.empty());
    // Registered all the same: the main loop clears its best score.
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Registered);
    EXPECT_EQ(outcome.resultCode, 1);
}

// A refusal keeps the dialog open, changes OK to "Try again", shows a reason and opens one page
// that fits it: result 2 the page for new users, result 3 the password page with the typed user
// name at its end, a library that did not load the download page. The blanks and line end around
// the 3 must be ignored.
TEST_F(OnlineDialogs, RefusedAttemptsSayWhyAndOfferTheMatchingPage) {
    struct Case {
        std::function<void()> prepare;
        std::string page;
        const char* reasonKey;
    } cases[] = {
        {[&] { http.queueReply("2"); }, "https://go.example/redirect.asp?gameid=23&button=new_user",
         "[reg_err_unknown]"},
        {[&] { http.queueReply(" 3\r\n"); },
         "https://go.example/redirect.asp?gameid=23&button=getpassme@x.se", "[reg_err_password]"},
        {[&] {
             // Nothing resets this status, so the case has to stay last; a reply queued after it
             // would meet a library that is still not loaded.
             http.loadStatus = {false, "libcurl.so.4", ""};
         },
         "https://web.example/dll/", "[reg_err_library]"},
    };
    for (auto& c : cases) {
        browser.opened.clear();
        c.prepare();
        auto run = login(typeAndOk("me@x.se", "pw"));
        EXPECT_FALSE(run.ended) << c.page;
        EXPECT_EQ(run.texts[dlg::loginOk], "Try again") << c.page;
        EXPECT_EQ(run.texts[dlg::loginError], text.lookup(c.reasonKey)) << c.page;
        // Without this check a key absent from the table could pass the line above, with the same
        // placeholder text on both sides.
        EXPECT_NE(text.lookup(c.reasonKey), text::TextTable::missingText);
        ASSERT_EQ(browser.opened.size(), 1u) << c.page;
        EXPECT_EQ(browser.opened[0], c.page);
        EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Refused) << c.page;
        EXPECT_EQ(outcome.resultCode, online->record().resultCode) << "why it was refused";
        // The store is shared by all the cases, so this also shows that no earlier refusal left a
        // login behind.
        EXPECT_FALSE(store.read(OnlineServices::settingsKey, "lastLogin"));
    }
}

// Unlike the refusals in the test before, these open no page and keep the label "OK". Failures
// 12006 and 12007 share one line and 12028 has its own; the others show their number: 500 and 7 as
// received, and 11000 for a reply that does not start with a result code.
TEST_F(OnlineDialogs, FailuresAreToldUnderTheFieldsAndOkTriesAgain) {
    struct Case {
        std::function<void()> prepare;
        std::string english;
        std::string swedish;
    } cases[] = {
        {[&] { http.queueFailure(12007, "could not connect"); }, "No connection to the score server.",
         "Ingen anslutning till po\xE4ngservern."},
        {[&] { http.queueFailure(12006, "host not found"); }, "No connection to the score server.",
         "Ingen anslutning till po\xE4ngservern."},
        {[&] { http.queueFailure(12028, "no answer"); }, "The score server did not answer in time.",
         "Po\xE4ngservern svarade inte i tid."},
        {[&] { http.queueReply("<html>busy</html>"); }, "The score server answered with an error (11000)",
         "Po\xE4ngservern svarade med ett fel (11000)"},
        {[&] { http.queueFailure(500, "HTTP status 500"); }, "The score server answered with an error (500)",
         "Po\xE4ngservern svarade med ett fel (500)"},
        {[&] { http.queueReply("7"); }, "The score server answered with an error (7)",
         "Po\xE4ngservern svarade med ett fel (7)"},
    };
    // English has to come first, because loading Swedish is not undone. The part after the loops
    // therefore runs in Swedish and tests the error line only for being empty or not.
    for (bool swedish : {false, true}) {
        if (swedish) text.loadSwedish();
        for (auto& c : cases) {
            c.prepare();
            auto run = login(typeAndOk("me@x.se", "pw"));
            const std::string& expected = swedish ? c.swedish : c.english;
            EXPECT_FALSE(run.ended) << expected;
            EXPECT_EQ(run.texts[dlg::loginOk], "OK") << "ready to try again: " << expected;
            EXPECT_EQ(run.texts[dlg::loginError], expected);
            EXPECT_TRUE(browser.opened.empty()) << expected;
            EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Refused) << expected;
        }
    }

    // The line goes when the next attempt starts; OK in the same dialog tries again.
    http.queueFailure(12007, "could not connect");
    // Used by the second attempt; the failure queued before it goes to the first.
    http.queueReply("0");
    std::string lineWhileSending;
    ScriptedDialog* open = nullptr;
    // Called for both posts, so the value that remains is from the second one, the only one with
    // an earlier error line to clear.
    http.onPost = [&] { lineWhileSending = open->controlText(dlg::loginError); };
    auto run = login([&](ScriptedDialog& d) {
        open = &d;
        typeAndOk("me@x.se", "pw")(d);
        EXPECT_FALSE(d.controlText(dlg::loginError).empty());
        // Nothing is typed again: the fields must have kept their contents through the failed
        // attempt.
        d.press(dlg::loginOk);
        d.runTicker();
    });
    EXPECT_EQ(lineWhileSending, "");
    // Six cases in two languages make 12 posts, and the two attempts here bring them to 14. A
    // hidden retry or a swallowed attempt would change the number.
    EXPECT_EQ(http.posts().size(), std::size(cases) * 2 + 2);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(outcome.registered()) << "the last answer counts";
}

TEST_F(OnlineDialogs, CancelWhileSendingClosesAtOnceAndAbortsTheTransport) {
    // The request would hang until the transport is aborted.
    std::atomic<bool> posting{false};
    // Sets the flag on the posting thread while the script reads it on its own, hence the atomic.
    // The loop then holds the request open until cancelling aborts the transport.
    http.onPost = [&] {
        posting = true;
        while (!http.aborted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto run = login([&](ScriptedDialog& d) {
        d.type(dlg::loginUser, "me@x.se");
        d.type(dlg::loginPassword, "pw");
        d.press(dlg::loginOk);
        d.press(dlg::loginNewUser);  // nothing while sending: the library is busy
        d.press(dlg::loginOk);       // one attempt at a time
        // Ticks until the post has really begun. Escape pressed earlier might close the dialog
        // before there was a request to abort.
        int ticks = d.runTicker([&] { return posting.load(); });
        EXPECT_GE(ticks, 0);
        EXPECT_EQ(d.controlText(dlg::loginOk), "Sending...");
        d.pressEscape();
    });
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(http.aborted());
    // Also shows that the new user button did nothing while sending, since otherwise its page
    // would be here.
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Cancelled) << "nothing was answered";

    // The next attempt waits for the cancelled one and then goes through.
    http.onPost = nullptr;
    http.queueReply("0");
    EXPECT_TRUE(login(typeAndOk("me@x.se", "pw")).ended);
    EXPECT_TRUE(outcome.registered());
}

// The second line of the reply is the version. The Cancel answer keeps the user page shut, so the
// one address recorded can only be the version page. The lines are split by a bare \n here, which
// must work as well as \r\n.
TEST_F(OnlineDialogs, AVersionAboveOneOpensTheVersionPageThenTheAnswerIsHandled) {
    http.queueReply("0\n2");
    dialogs.queueAnswer(MessageAnswer::Cancel);
    auto run = login(typeAndOk("me@x.se", "pw"));
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], "https://web.example/version.asp?gameid=2");
    EXPECT_EQ(dialogs.messages().size(), 1u);  // the recorded score's box still follows
    EXPECT_EQ(online->record().version, 2);
}

// The flag turns the sign of the score in both places that carry it: f4, and fa, where the score
// is followed by the user name.
TEST_F(OnlineDialogs, AFlaggedScoreIsSentNegated) {
    // Raised by one of the game's counters during play, or by the best score's cells when its
    // owner read them (shell tests).
    online->record().tampered = true;
    http.queueReply("0");
    login(typeAndOk("me@x.se", "pw"));
    ASSERT_FALSE(http.posts().empty());
    auto form = readForm(http.posts().back().body);
    EXPECT_EQ(form["f4"], "-1234");
    EXPECT_EQ(form["fa"], "-1234me@x.se");
}

// The typed login goes into the record even though the connection failed: 70 characters are cut to
// 64 and 20 to 16, the same limits that the dialog template sets. Because both values are then
// known, the reopened dialog puts the focus on OK.
TEST_F(OnlineDialogs, TypedLoginIsKeptForTheRunAndCutToTheFieldLimits) {
    http.queueFailure(12007, "offline");
    login(typeAndOk(std::string(70, 'u'), std::string(20, 'p')));
    EXPECT_EQ(online->record().userName, std::string(64, 'u'));
    EXPECT_EQ(online->record().password, std::string(16, 'p'));
    auto reopened = login(nullptr);
    EXPECT_EQ(reopened.textsAtOpen[dlg::loginPassword], std::string(16, 'p'));
    EXPECT_EQ(reopened.focusAtOpen, dlg::loginOk);
    EXPECT_EQ(online->record().version, 1);  // a failed connection leaves the version
}

// The button opens its page and leaves the dialog open. Comparing the whole list also shows that
// Escape opened nothing more.
TEST_F(OnlineDialogs, NewUserAndCancel) {
    auto run = login([](ScriptedDialog& d) {
        d.press(dlg::loginNewUser);
        EXPECT_FALSE(d.ended());
        d.pressEscape();
    });
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(browser.opened,
              std::vector<std::string>{"https://go.example/redirect.asp?gameid=23&button=new_user"});
}

// Each call stores a value with its terminating zero and runs the start-up again.
TEST_F(OnlineDialogs, StartUpTakesTheLastLoginCutTo128) {
    auto prepareWith = [&](const std::string& stored) {
        std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
        bytes.push_back(0);
        store.write(OnlineServices::settingsKey, "lastLogin", {platform::ValueType::Text, bytes});
        // A marker that tells an emptied name from one left alone: the 1100 character value must
        // give an empty name, not "old".
        online->record().userName = "old";
        online->prepareAtStartup();
        return online->record().userName;
    };
    EXPECT_EQ(prepareWith("me@x.se"), "me@x.se");
    EXPECT_EQ(prepareWith(std::string(200, 'n')), std::string(128, 'n'));
    EXPECT_EQ(prepareWith(std::string(1100, 'n')), "");  // does not fit the settings' text buffer
    EXPECT_EQ(online->record().version, 1);
    EXPECT_EQ(online->record().gameId, 23);
    // The start-up has also written a machine identity into the store, which held none before.
    EXPECT_TRUE(store.read(MachineIdentity::keyPath, MachineIdentity::valueName));
}

TEST_F(OnlineDialogs, TheFormCarriesTheBestScoresStoredForm) {
    setBest(777);
    http.queueReply("2");
    // Result 2 is a refusal, which does no harm here: only the posted form is examined.
    login(typeAndOk("me@x.se", "pw"));
    auto form = readForm(http.posts()[0].body);
    EXPECT_EQ(form["fe"], std::to_string(online->record().checks.first));
    EXPECT_EQ(form["ff"], std::to_string(online->record().checks.second));
    // The extra parentheses are needed because the comma inside the braces would otherwise split
    // the macro's argument in two.
    EXPECT_EQ((protocol::CounterCells{std::stoi(form["fe"]), std::stoi(form["ff"])}.decode()), 777);
}

// Each send opens one address and then asks whether to go on. Yes empties the recipient, keeps the
// sender and leaves the dialog open; No ends it. The answers are used in the order they were
// queued.
TEST_F(OnlineDialogs, SendGameOffersMoreFriendsUntilNo) {
    // The sender field is filled from the user name in the record.
    online->record().userName = "me@x.se";
    dialogs.queueAnswer(MessageAnswer::Yes);
    dialogs.queueAnswer(MessageAnswer::No);
    dialogs.queue([](ScriptedDialog& d) {
        d.type(dlg::sendRecipient, "a.friend@y.se");
        d.press(dlg::sendSend);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.controlText(dlg::sendRecipient), "");
        EXPECT_EQ(d.controlText(dlg::sendSender), "me@x.se");
        d.type(dlg::sendRecipient, "b@z.se&to=evil@q.se");
        d.press(dlg::sendSend);
    });
    online->runSendGame();
    auto run = dialogs.runs().back();
    EXPECT_EQ(run.resourceId, 393);
    EXPECT_EQ(run.titleAtOpen, "Send the game to a friend");
    EXPECT_EQ(run.textsAtOpen[dlg::sendSender], "me@x.se");
    EXPECT_EQ(run.textsAtOpen[dlg::sendRecipient], "");
    EXPECT_EQ(run.textsAtOpen[dlg::sendSend], "Send");
    EXPECT_TRUE(run.ended);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].caption, "The game has been sent");
    EXPECT_EQ(dialogs.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(dialogs.messages()[0].texts.yes, "Yes");
    const std::string start =
        "https://web.example/sendgamefromgame.asp?computerid=" + online->identity().text() +
        "&gameid=23&from=me@x.se&to=";
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_EQ(browser.opened[0], start + "a.friend@y.se");
    // The & and = typed in the field must arrive as %26 and %3D, or the text after them would
    // become a second "to" parameter. The @ is left as it is.
    EXPECT_EQ(browser.opened[1], start + "b@z.se%26to%3Devil@q.se");
}

TEST_F(OnlineDialogs, SendGameCancelAndEmptyFields) {
    dialogs.queue([](ScriptedDialog& d) { d.pressEscape(); });
    online->runSendGame();
    EXPECT_TRUE(dialogs.runs().back().ended);
    EXPECT_TRUE(browser.opened.empty());

    // Empty or address-less fields are refused with a line saying which, and nothing is sent.
    struct Case {
        const char* sender;
        const char* recipient;
        const char* line;
    } refused[] = {
        {"", "b@y.se", "Type your e-mail address (sender)."},
        {"me", "b@y.se", "Type your e-mail address (sender)."},
        {"me@x.se", "", "Type your friend's e-mail address."},
        {"me@x.se", "@y.se", "Type your friend's e-mail address."},
        {"me@x.se", "b@", "Type your friend's e-mail address."},
        {"me@x.se", "b @y.se", "Type your friend's e-mail address."},
        {"", "", "Type your e-mail address (sender)."},
    };
    // Each refused dialog stays open, so its script has to leave with Escape. When both fields are
    // bad, as in the last case, the sender is reported first.
    for (const Case& c : refused) {
        dialogs.queue([&](ScriptedDialog& d) {
            d.type(dlg::sendSender, c.sender);
            d.type(dlg::sendRecipient, c.recipient);
            d.press(dlg::sendSend);
            EXPECT_FALSE(d.ended());
            EXPECT_EQ(d.controlText(dlg::sendError), c.line) << c.sender << " / " << c.recipient;
            // The focus must move to the field that the line speaks of. Only the recipient's line
            // contains the word "friend", so that word picks the expected control.
            EXPECT_EQ(d.focus(), std::string(c.line).find("friend") == std::string::npos
                                     ? dlg::sendSender
                                     : dlg::sendRecipient);
            d.pressEscape();
        });
        online->runSendGame();
    }
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_TRUE(dialogs.messages().empty());

    // Mended, it goes; the line is gone.
    dialogs.queue([](ScriptedDialog& d) {
        // An attempt without a sender first brings up the error line; otherwise its being empty at
        // the end would prove nothing.
        d.type(dlg::sendSender, "");
        d.press(dlg::sendSend);
        d.type(dlg::sendSender, "me@x.se");
        d.type(dlg::sendRecipient, "b@y.se");
        d.press(dlg::sendSend);  // no answer queued: No, and the dialog closes
    });
    online->runSendGame();
    EXPECT_TRUE(dialogs.runs().back().ended);
    EXPECT_EQ(dialogs.runs().back().texts.at(dlg::sendError), "");
    ASSERT_EQ(browser.opened.size(), 1u);
    // Only the tail is compared, because the machine identity stands before it.
    EXPECT_TRUE(browser.opened[0].ends_with("&gameid=23&from=me@x.se&to=b@y.se"));
}

// A browser that cannot open leads to a message box. The box carries all four button labels in the
// loaded language even though it shows only OK, while the message and caption expected here are
// English.
TEST_F(OnlineDialogs, MessageBoxesCarryTheLoadedLanguagesButtons) {
    text.loadSwedish();
    browser.available = false;
    online->openPublisherPage();
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Unable to open web browser window");
    EXPECT_EQ(dialogs.messages()[0].caption, "error");
    EXPECT_EQ(dialogs.messages()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs.messages()[0].texts.ok, "OK");
    EXPECT_EQ(dialogs.messages()[0].texts.cancel, "Avbryt");
    EXPECT_EQ(dialogs.messages()[0].texts.yes, "Ja");
    EXPECT_EQ(dialogs.messages()[0].texts.no, "Nej");
}

// The first two pages share the redirect address and differ only in its button value; the scores
// page is on the web host.
TEST_F(OnlineDialogs, WebLinksFromTheConfiguredHosts) {
    online->openPublisherPage();
    online->openClientPage();
    online->openScoresPage();
    EXPECT_EQ(browser.opened,
              (std::vector<std::string>{"https://go.example/redirect.asp?gameid=23&button=ovista",
                                        "https://go.example/redirect.asp?gameid=23&button=kelvara",
                                        "https://web.example/scores"}));
    WebLinks& links = online->links();
    EXPECT_EQ(links.versionAddress(7), "https://web.example/version.asp?gameid=7");
    EXPECT_EQ(links.passwordAddress("first.last@mail.example"),
              "https://go.example/redirect.asp?gameid=23&button=getpassfirst.last@mail.example");
}

// With a store that cannot be used the links still work, and the identity in them is all zeros.
TEST_F(OnlineDialogs, SendGameCarriesAZeroIdentityWithoutAStore) {
    platform::fake::MemoryStore broken;
    broken.setUsable(false);
    // A second set of services over the same browser, so its address lands in the fixture's list.
    // It is declared after `broken` and therefore destroyed before it.
    OnlineServices offline(OnlinePlatform{http, browser, system, broken, dialogs}, text,
                           Endpoints{"score.example", "web.example", "go.example"}, onlinetest::testKey);
    offline.prepareAtStartup();
    offline.links().sendGame(23, "a@b.se", "c@d.se");
    ASSERT_EQ(browser.opened.size(), 1u);
    // The closing & makes sure that the identity ends there and is not the start of a longer
    // value.
    EXPECT_NE(browser.opened[0].find("computerid=00000000-0000-0000-0000-000000000000&"), std::string::npos);
}

// Pins the template values that other tests and the dialogs' behaviour rely on, such as the limits
// of 64 and 16 to which a typed login is cut.
TEST_F(OnlineDialogs, TemplatesMatchTheirResources) {
    const auto& loginT = loginTemplate();
    EXPECT_EQ(loginT.resourceId, 131);
    EXPECT_EQ(loginT.width, 200);
    EXPECT_EQ(loginT.height, 187);
    EXPECT_FALSE(loginT.closeBox);
    EXPECT_TRUE(registerQueryTemplate().closeBox);
    EXPECT_TRUE(sendGameTemplate().closeBox);
    // Returns a copy of the control. For an unknown id it records a failure and hands back a
    // default one, so the remaining checks still run.
    auto find = [](const platform::DialogTemplate& t, int id) {
        for (const auto& c : t.controls)
            if (c.id == id) return c;
        ADD_FAILURE() << id;
        return platform::ControlTemplate{};
    };
    EXPECT_EQ(find(loginT, dlg::loginUser).maxLength, 64);
    EXPECT_EQ(find(loginT, dlg::loginPassword).maxLength, 16);
    EXPECT_TRUE(find(loginT, dlg::loginPassword).password);
    EXPECT_TRUE(find(loginT, dlg::loginOk).defaultButton);
    EXPECT_EQ(find(sendGameTemplate(), dlg::sendRecipient).maxLength, 99);
    EXPECT_EQ(find(sendGameTemplate(), dlg::sendSender).maxLength, 99);
    EXPECT_TRUE(find(registerQueryTemplate(), dlg::queryBody).readOnly);
}
