// Scripted dialogs for tests.
#include "platform/fake/scripted_dialogs.h"

#include <chrono>
#include <thread>

namespace platform::fake {

// Runs dialogs without a display: a queued script acts as the user and calls the dialog procedure
// directly on the calling thread. ScriptedDialogs::run opens the dialog, lets the procedure
// initialise it, runs the next script and records the state before and after. The template is
// copied, but the procedure is held by reference and must outlive the dialog.
ScriptedDialog::ScriptedDialog(const DialogTemplate& dialog, DialogProcedure& procedure)
    : template_(dialog), procedure_(procedure), title_(dialog.title) {
    for (const auto& c : template_.controls) texts_[c.id] = c.text;
}

const ControlTemplate* ScriptedDialog::control(int id) const {
    for (const auto& c : template_.controls)
        if (c.id == id) return &c;
    return nullptr;
}

std::string ScriptedDialog::controlText(int id) const {
    auto it = texts_.find(id);
    return it == texts_.end() ? std::string() : it->second;
}

void ScriptedDialog::setControlText(int id, std::string_view text) {
    auto it = texts_.find(id);
    // Ids that the template does not have are ignored, so the map keeps exactly the template's
    // controls.
    if (it != texts_.end()) it->second = std::string(text);
}

void ScriptedDialog::type(int id, std::string_view text) {
    const ControlTemplate* c = control(id);
    if (ended_ || !c || c->kind != ControlKind::Edit || c->readOnly) return;
    std::string typed(text);
    // A maximum of 0 or less means no limit. With 5, typing "abcdefg" leaves "abcde". The
    // procedure is not told of the change.
    if (c->maxLength > 0 && typed.size() > static_cast<std::size_t>(c->maxLength))
        typed.resize(static_cast<std::size_t>(c->maxLength));
    texts_[id] = typed;
}

void ScriptedDialog::press(int id) {
    if (ended_) return;
    procedure_.command(*this, id);
}

int ScriptedDialog::runTicker(const std::function<bool()>& enough) {
    int ticks = 0;
    // Checked afresh before each wait, so a tick that ends the dialog or sets the ticker to 0
    // stops the loop. The wait is real time.
    while (tickerMs_ > 0 && !ended_ && !(enough && enough())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(tickerMs_));
        procedure_.tick(*this);
        ++ticks;
    }
    return ticks;
}

void ScriptedDialog::pressReturn() {
    for (const auto& c : template_.controls)
        if (c.kind == ControlKind::PushButton && c.defaultButton) return press(c.id);
}

int ScriptedDialogs::run(const DialogTemplate& dialog, DialogProcedure& procedure) {
    if (!available_) return -1;
    ScriptedDialog open(dialog, procedure);
    // Must come before the snapshot, which records what init set up.
    procedure.init(open);

    Record record;
    record.resourceId = dialog.resourceId;
    record.titleAtOpen = open.title();
    record.textsAtOpen = open.texts();
    record.focusAtOpen = open.focus();

    if (!scripts_.empty()) {
        // Taken off the queue before it runs, so a dialog opened from inside the script gets the
        // next script. That inner run is also recorded first.
        Script script = std::move(scripts_.front());
        scripts_.pop_front();
        if (script) script(open);
    }
    record.title = open.title();
    record.texts = open.texts();
    record.ended = open.ended();
    record.result = open.ended() ? open.result() : -1;
    runs_.push_back(record);
    return record.result;
}

MessageAnswer ScriptedDialogs::messageBox(std::string_view text, std::string_view caption,
                                          MessageButtons buttons, const MessageTexts& texts) {
    // Recorded before an answer is chosen. A queued answer is returned as it is, without checking
    // that the box has that button.
    messages_.push_back({std::string(text), std::string(caption), buttons, texts});
    if (!answers_.empty()) {
        MessageAnswer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    }
    return MessageAnswer::Cancel;
}

}  // namespace platform::fake
