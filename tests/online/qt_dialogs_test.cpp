// The login and send-game dialogs in real Qt widgets (offscreen), with the real transport and a
// loopback score server; a timer plays the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <functional>

#include "loopback_server.h"
#include "online/dialog_templates.h"
#include "online/online_services.h"
#include "online/register_query_dialog.h"
#include "online_test_support.h"
#include "platform/curl/curl_http_client.h"
#include "platform/fake/memory_store.h"
#include "platform/fake/recording_browser.h"
#include "platform/qt/dialog_host.h"
#include "quick_clock_system_info.h"
#include "text/text_table.h"

using namespace online;
using onlinetest::LoopbackServer;
using onlinetest::QuickClockSystemInfo;

namespace {

// Plays the user in the login and send-game dialogs and checks what reaches the loopback server,
// the recorded browser and the best score. A test queues server responses and one step per window
// it expects, then calls runLogin or runSendGame. Each window shown through the fixture's host
// takes the front step, which fills fields and clicks buttons found by control number. The run
// returns once the dialog is closed, and the test then checks the values its steps captured by
// reference. Steps must therefore be queued before the run, in the order the windows open.
template <typename W>
W* child(QWidget* dialog, int id) {
    // Controls are looked up by object name, so id 1003 finds "control1003". The result is null
    // when no such child of type W exists.
    return dialog->findChild<W*>(QStringLiteral("control%1").arg(id));
}

// Remembers the caption a button had when it was last painted: what the player sees.
class PaintedCaption : public QObject {
public:
    // The button is the parent, so it deletes this object along with itself and callers never free
    // it.
    explicit PaintedCaption(QPushButton* b) : QObject(b), button_(b) { b->installEventFilter(this); }
    QString text;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The filter runs before the button handles the event, so this is the caption about to be
        // drawn; a caption that was set but not painted leaves `text` at its old value.
        if (o == button_ && e->type() == QEvent::Paint) text = button_->text();
        // Returning true would swallow the event and the button would never be painted.
        return false;
    }

private:
    QPushButton* button_;
};

QPushButton* buttonLabelled(QWidget* box, const QString& text) {
    for (auto* b : box->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class QtDialogs : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "online_qt_tests";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    // Before the program's exit: the keyboard device that key events bring is a static of Qt's
    // own, gone before a static application would go.
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    static inline QApplication* app = nullptr;

    void SetUp() override {
        // libcurl can take a proxy from the environment, and a proxy would come between the client
        // and the loopback server.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
        text.loadEnglish();
        // Each shown dialog or box gets the next step, run once its event loop is going.
        host.onShown = [this](QWidget* w) {
            ASSERT_FALSE(steps.empty()) << "an unexpected dialog";
            auto step = std::move(steps.front());
            // Removed before it runs, because a step may open a further window, which must find
            // its own step at the front.
            steps.pop_front();
            // With `w` as context the call is dropped if the window is gone first; `step` is
            // copied because the local one ends with this lambda.
            QTimer::singleShot(0, w, [w, step] { step(w); });
        };
        // Nothing may hang the suite: whatever is still open after a while is closed.
        QTimer::singleShot(20000, [] {
            while (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
    }

    LoopbackServer server;
    // The last value is the receive time-out in milliseconds, so a stalled answer is given up
    // after five seconds unless the attempt is cancelled first.
    platform::curl::CurlHttpClient http{platform::curl::CurlOptions{{"libcurl.so.4"}, 5000, 5000}};
    platform::fake::RecordingBrowser browser;
    QuickClockSystemInfo system;
    platform::fake::MemoryStore store;
    platform::qt::DialogHost host;
    text::TextTable text;
    std::deque<std::function<void(QWidget*)>> steps;
};

}  // namespace

TEST_F(QtDialogs, LoginRegistersThroughTheRealWidgets) {
    OnlineServices online({http, browser, system, store, host}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    server.queue({200, "0"});

    QString title, captionWhileSending, answerCaption;
    QPushButton* ok = nullptr;
    PaintedCaption* painted = nullptr;
    steps.push_back([&](QWidget* d) {
        title = d->windowTitle();
        ok = child<QPushButton>(d, 1);
        ASSERT_TRUE(ok);
        painted = new PaintedCaption(ok);
        // Shown and painted once, as the player sees it before typing.
        for (int i = 0; i < 200 && painted->text.isEmpty(); ++i) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_EQ(painted->text, QStringLiteral("OK"));
        child<QLineEdit>(d, 1003)->setText(QString::fromUtf8("elev@skola.example"));
        child<QLineEdit>(d, 1004)->setText(QStringLiteral("hemligt"));
        ok->click();  // the attempt starts; the recorded box opens once it is answered
        captionWhileSending = ok->text();
    });
    steps.push_back([&](QWidget* box) {
        answerCaption = box->windowTitle();
        buttonLabelled(box, QStringLiteral("OK"))->click();
    });
    const LoginOutcome outcome = online.runLogin({1234, 61000, 3600000, 0, {}});

    EXPECT_EQ(title, QStringLiteral("Register your score (1234)"));
    EXPECT_EQ(captionWhileSending, QStringLiteral("Sending..."));
    EXPECT_EQ(answerCaption, QStringLiteral("Reg OK"));
    ASSERT_EQ(server.requests().size(), 1u);
    auto f = onlinetest::readForm(server.requests()[0].body);
    EXPECT_EQ(f["f1"], "elev@skola.example");
    EXPECT_EQ(f["f3"], "hemligt");
    EXPECT_EQ(f["f4"], "1234");
    EXPECT_TRUE(outcome.registered());
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(browser.opened[0].starts_with("https://web.example/user/default.asp?"));
    EXPECT_TRUE(steps.empty());
}

// A port on 127.0.0.1 where nothing listens: connections to it are refused.
static std::uint16_t closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes bind pick a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // getsockname writes the chosen port into `a`, where it can still be read after the socket is
    // closed.
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// While the attempt waits for a server that refuses, stalls or answers junk, the dialog's event
// loop runs (the caption "Sending..." gets painted, timers fire); then the line under the fields
// names the failure and OK is ready again.
TEST_F(QtDialogs, FailedAttemptsKeepTheWindowAliveAndNameTheFailure) {
    struct Case {
        bool refuses;
        LoopbackServer::Response response;
        QString line;
    };
    Case cases[] = {
        {true, {}, QStringLiteral("No connection to the score server.")},
        {false, {200, "0", 8000}, QStringLiteral("The score server did not answer in time.")},
        {false, {200, "<html>junk</html>"}, QStringLiteral("The score server answered with an error (11000)")},
    };
    for (Case& c : cases) {
        LoopbackServer own;  // a stalling server serves nobody else meanwhile
        own.queue(c.response);
        std::string address = c.refuses ? "127.0.0.1:" + std::to_string(closedPort()) : own.host();
        // A receive time-out of one second, so that the stall becomes "no answer in time".
        platform::curl::CurlHttpClient client({{"libcurl.so.4"}, 5000, 1000});
        OnlineServices online({client, browser, system, store, host}, text,
                              Endpoints{address, "web.example", "go.example"}, onlinetest::testKey);
        online.prepareAtStartup();

        QString painted, line, caption;
        int ticksWhileSending = 0;
        steps.push_back([&](QWidget* d) {
            auto* ok = child<QPushButton>(d, 1);
            auto* seen = new PaintedCaption(ok);
            auto* error = child<QLabel>(d, 1011);
            ASSERT_TRUE(error);
            child<QLineEdit>(d, 1003)->setText(QStringLiteral("a@b.example"));
            child<QLineEdit>(d, 1004)->setText(QStringLiteral("pw"));
            ok->click();
            auto* beat = new QTimer(d);
            QObject::connect(beat, &QTimer::timeout, d, [&, ok, seen, error, d] {
                if (error->text().isEmpty()) {
                    ++ticksWhileSending;
                    if (seen->text == QStringLiteral("Sending...")) painted = seen->text;
                    return;
                }
                line = error->text();
                caption = ok->text();
                child<QPushButton>(d, 2)->click();
            });
            beat->start(5);
        });
        const LoginOutcome outcome = online.runLogin({50, 1000, 2000, 0, {}});
        EXPECT_EQ(line.toStdString(), c.line.toStdString());
        EXPECT_EQ(caption, QStringLiteral("OK")) << c.line.toStdString();
        EXPECT_EQ(painted, QStringLiteral("Sending...")) << c.line.toStdString();
        EXPECT_GT(ticksWhileSending, 0) << c.line.toStdString();
        EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Refused) << c.line.toStdString();
    }
    EXPECT_TRUE(steps.empty());
}

// Cancel during a stalled attempt closes the dialog at once, before the server would answer, and
// the game's services can be torn down right after.
TEST_F(QtDialogs, CancelEndsAStalledAttemptAtOnce) {
    OnlineServices online({http, browser, system, store, host}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    server.queue({200, "0", 60000});
    bool askedServer = false;
    steps.push_back([&](QWidget* d) {
        child<QLineEdit>(d, 1003)->setText(QStringLiteral("a@b.example"));
        child<QLineEdit>(d, 1004)->setText(QStringLiteral("pw"));
        child<QPushButton>(d, 1)->click();
        auto* beat = new QTimer(d);
        QObject::connect(beat, &QTimer::timeout, d, [&, d] {
            if (server.requests().empty()) return;
            askedServer = true;
            child<QPushButton>(d, 2)->click();
        });
        beat->start(5);
    });
    const LoginOutcome outcome = online.runLogin({50, 1000, 2000, 0, {}});
    EXPECT_TRUE(askedServer);
    EXPECT_EQ(server.answered(), 0) << "the dialog did not wait for the stalled server";
    EXPECT_EQ(outcome.kind, LoginOutcome::Kind::Cancelled);
    EXPECT_TRUE(browser.opened.empty());
}

// Yes returns to the dialog for another recipient and No ends the run, so three windows take a
// step: the dialog, and a box after each of the two sends.
TEST_F(QtDialogs, SendGameWithYesThenNo) {
    OnlineServices online({http, browser, system, store, host}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    online.record().userName = "me@x.example";
    QString recipientAfterYes, senderAfterYes;
    QWidget* dialog = nullptr;
    steps.push_back([&](QWidget* d) {
        dialog = d;
        child<QLineEdit>(d, 1017)->setText(QStringLiteral("friend.one@y.example"));
        child<QPushButton>(d, 1)->click();
    });
    steps.push_back([&](QWidget* box) {
        buttonLabelled(box, QStringLiteral("Yes"))->click();
        // The dialog goes on once the box has closed.
        QTimer::singleShot(0, dialog, [&] {
            // By now the first recipient must be cleared and the sender kept; both are read before
            // the second address is typed in.
            recipientAfterYes = child<QLineEdit>(dialog, 1017)->text();
            senderAfterYes = child<QLineEdit>(dialog, 1014)->text();
            child<QLineEdit>(dialog, 1017)->setText(QStringLiteral("two@z.example"));
            child<QPushButton>(dialog, 1)->click();
        });
    });
    steps.push_back([&](QWidget* box) { buttonLabelled(box, QStringLiteral("No"))->click(); });
    online.runSendGame();

    EXPECT_EQ(recipientAfterYes, QString());
    EXPECT_EQ(senderAfterYes, QStringLiteral("me@x.example"));
    ASSERT_EQ(browser.opened.size(), 2u);
    EXPECT_TRUE(browser.opened[0].ends_with("&from=me@x.example&to=friend.one@y.example"));
    EXPECT_TRUE(browser.opened[1].ends_with("&to=two@z.example"));
    EXPECT_TRUE(steps.empty());
}

// The box that ends the game: over no window, one OK button, and then status 0 whatever runs on.
TEST_F(QtDialogs, AFatalErrorShowsItsBoxAndEndsWithStatusZero) {
    // The threadsafe style runs the test binary afresh for the child, instead of going on after a
    // fork from a process that already has the loopback server's thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endsAfterTheBox = [&] {
        // A modal window open, as an ordinary box would be put over.
        QWidget open;
        open.setWindowModality(Qt::ApplicationModal);
        open.show();
        platform::qt::DialogHost owned;
        owned.onShown = [](QWidget* box) {
            QTimer::singleShot(0, box, [box] {
                auto buttons = box->findChildren<QPushButton*>();
                // EXPECT_EXIT sees only the child's exit status and its stderr, so what the box
                // shows is printed for the pattern below to match.
                std::fprintf(stderr, "[%s] %s; buttons %d:%s; owner %s\n", qPrintable(box->windowTitle()),
                             qPrintable(static_cast<QMessageBox*>(box)->text()),
                             static_cast<int>(buttons.size()),
                             buttons.empty() ? "" : qPrintable(buttons[0]->text()),
                             box->parentWidget() ? "some" : "none");
                buttons[0]->click();
            });
        };
        platform::qt::endWithMessage(owned, "Error Duplicating SoundBuffer", "DirectSound");
    };
    EXPECT_EXIT(endsAfterTheBox(), testing::ExitedWithCode(0),
                "\\[DirectSound\\] Error Duplicating SoundBuffer; buttons 1:OK; owner none");
}

// Every text of the login and send-game dialogs fits its place in both languages: nothing cut.
TEST_F(QtDialogs, TextsFitTheirControlsInBothLanguages) {
    OnlineServices online({http, browser, system, store, host}, text,
                          Endpoints{server.host(), "web.example", "go.example"}, onlinetest::testKey);
    online.prepareAtStartup();
    std::vector<std::string> cut;
    auto check = [&](QWidget* d) {
        for (auto* l : d->findChildren<QLabel*>())
            if (l->wordWrap() && l->heightForWidth(l->width()) > l->height())
                cut.push_back(d->windowTitle().toStdString() + ": " + l->text().left(30).toStdString());
        for (auto* b : d->findChildren<QPushButton*>())
            if (b->fontMetrics().horizontalAdvance(b->text()) + 8 > b->width())
                cut.push_back(d->windowTitle().toStdString() + ": " + b->text().toStdString());
        for (auto* g : d->findChildren<QGroupBox*>())
            if (g->fontMetrics().horizontalAdvance(g->title()) + 8 > g->width())
                cut.push_back(d->windowTitle().toStdString() + ": " + g->title().toStdString());
        child<QPushButton>(d, 2)->click();
    };
    for (bool english : {true, false}) {
        if (english)
            text.loadEnglish();
        else
            text.loadSwedish();
        steps.push_back(check);
        online.runLogin({123456, 61000, 3600000, 0, {}});
        steps.push_back(check);
        online.runSendGame();
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
    EXPECT_TRUE(steps.empty());
}

TEST_F(QtDialogs, TheRegisterQuestionIsNotAnsweredByTheGamesKeys) {
    auto key = [](QWidget* to, QEvent::Type type, int code, bool repeat) {
        QKeyEvent e(type, code, Qt::NoModifier, code == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                    repeat);
        QCoreApplication::sendEvent(to, &e);
    };
    auto tap = [&](QWidget* to, int code, bool repeat = false) {
        key(to, QEvent::KeyPress, code, repeat);
        key(to, QEvent::KeyRelease, code, repeat);
    };
    struct Case {
        const char* name;
        int answerKey;
        bool yes;
    } cases[] = {{"Space on the focused Yes", Qt::Key_Space, true},
                 {"Return", Qt::Key_Return, true},
                 {"Escape", Qt::Key_Escape, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterQueryDialog question(text, 321);
        bool checked = false;
        steps.push_back([&](QWidget* dialog) {
            QWidget* yes = child<QPushButton>(dialog, dlg::queryYes);
            ASSERT_NE(yes, nullptr);
            EXPECT_EQ(dialog->focusWidget(), yes) << "the focus is on a button, not in the text";
            // The game's keys of the moment before: pressed at once, and a key held from before
            // (its repeats, then its release).
            for (int code : {Qt::Key_Right, Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape}) tap(yes, code);
            tap(yes, Qt::Key_Space, true);
            EXPECT_TRUE(dialog->isVisible());
            QTimer::singleShot(600, dialog, [&, dialog, yes] {
                key(yes, QEvent::KeyPress, Qt::Key_Space, true);
                key(yes, QEvent::KeyRelease, Qt::Key_Space, false);
                EXPECT_TRUE(dialog->isVisible()) << "the release of a key held from before";
                checked = true;
                tap(yes, c.answerKey);  // pressed afresh: an answer
                QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
            });
        });
        host.run(registerQueryTemplate(), question);
        EXPECT_TRUE(checked);
        EXPECT_EQ(question.answeredYes(), c.yes);
    }
}
