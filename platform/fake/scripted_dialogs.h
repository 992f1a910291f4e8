// Dialogs and message boxes that run a test's script instead of waiting for a person.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_host.h"

namespace platform::fake {

// One open dialog: its controls' texts, title and focus, kept in memory.
class ScriptedDialog : public DialogContext {
public:
    ScriptedDialog(const DialogTemplate& dialog, DialogProcedure& procedure);

    std::string controlText(int id) const override;
    void setControlText(int id, std::string_view text) override;
    void setFocus(int id) override { focus_ = id; }
    void setTitle(std::string_view title) override { title_ = std::string(title); }
    void end(int result) override {
        ended_ = true;
        result_ = result;
    }
    void setTicker(int ms) override { tickerMs_ = ms; }

    // What a person would do: type into an edit (replacing its text, cut to its maximum length)
    // and press a button, Return (the default button) or Escape. Ignored once the dialog ended.
    void type(int id, std::string_view text);
    void press(int id);
    void pressReturn();
    void pressEscape() { press(cancelCommand); }
    // What the dialog's event loop does while a ticker is set: waits its interval and ticks the
    // procedure, until the ticker stops, the dialog ends, or `enough` (when given) says so
    // before a tick. Returns the number of ticks.
    int runTicker(const std::function<bool()>& enough = {});
    int ticker() const { return tickerMs_; }

    const DialogTemplate& dialogTemplate() const { return template_; }
    const std::string& title() const { return title_; }
    int focus() const { return focus_; }
    bool ended() const { return ended_; }
    int result() const { return result_; }
    const std::map<int, std::string>& texts() const { return texts_; }

private:
    const ControlTemplate* control(int id) const;

    DialogTemplate template_;
    DialogProcedure& procedure_;
    std::map<int, std::string> texts_;
    std::string title_;
    int focus_ = 0;
    int tickerMs_ = 0;
    bool ended_ = false;
    int result_ = -1;
};

class ScriptedDialogs : public DialogHost {
public:
    using Script = std::function<void(ScriptedDialog&)>;

    // What became of one run: the dialog as init left it and as it closed.
    struct Record {
        int resourceId = 0;
        std::string titleAtOpen;
        std::map<int, std::string> textsAtOpen;
        int focusAtOpen = 0;
        std::string title;
        std::map<int, std::string> texts;
        bool ended = false;
        int result = -1;
    };

    struct MessageRecord {
        std::string text;
        std::string caption;
        MessageButtons buttons;
        MessageTexts texts;
    };

    // The script for the next dialog that runs, in order. A dialog without a script, or whose
    // script does not end it, is recorded as left open and run() returns -1, as a host without a
    // display does.
    void queue(Script script) { scripts_.push_back(std::move(script)); }
    // The answer of the next message box; without one, Ok for an Ok box, else Cancel or No.
    void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    // While unavailable, run() returns -1 without calling the procedure.
    void setAvailable(bool available) { available_ = available; }

    int run(const DialogTemplate& dialog, DialogProcedure& procedure) override;
    MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                             const MessageTexts& texts) override;
    void setOwnerRepaint(std::function<void()> repaint) override { repaint_ = std::move(repaint); }

    // Calls the owner repaint, as a real host does when a dialog is dragged.
    void simulateMove() {
        if (repaint_) repaint_();
    }

    const std::vector<Record>& runs() const { return runs_; }
    const std::vector<MessageRecord>& messages() const { return messages_; }
    bool hasOwnerRepaint() const { return static_cast<bool>(repaint_); }

private:
    std::deque<Script> scripts_;
    std::deque<MessageAnswer> answers_;
    std::vector<Record> runs_;
    std::vector<MessageRecord> messages_;
    std::function<void()> repaint_;
    bool available_ = true;
};

}  // namespace platform::fake
