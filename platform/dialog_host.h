// Modal dialogs built from templates in dialog units, and message boxes, over the main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind { StaticText, Edit, PushButton, GroupBox };

// One control of a dialog template. Places are in dialog units: x and width in quarters of the
// dialog font's average character width, y and height in eighths of its height. Texts are
// Windows-1252 bytes; the backend converts at its boundary.
struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::StaticText;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;

    bool defaultButton = false;   // push button: answers Return
    bool multiLine = false;       // edit: several lines, Return inserts a line break
    bool readOnly = false;        // edit: shows its text, takes no typing
    bool password = false;        // edit: shows placeholder characters
    bool border = true;           // edit: a sunken frame; false draws the text on the dialog face
    bool verticalScroll = false;  // edit: a vertical scroll bar when the text is longer
    int maxLength = 0;            // edit: the most characters typing may enter; 0 = no limit
};

struct DialogTemplate {
    int resourceId = 0;         // which dialog this is (129, 131, 135, 393); for tests and records
    int width = 0, height = 0;  // client area, dialog units
    std::string title;
    std::string fontName = "MS Sans Serif";
    int fontPointSize = 8;
    bool closeBox = false;  // a close box in the caption; it sends the command 2
    // Keys that are down when the dialog appears, or pressed within this many milliseconds of
    // it, do not reach it: a question that comes up during play is not answered by the keys of
    // the game. 0 lets every key through.
    int keyGuardMs = 0;
    std::vector<ControlTemplate> controls;  // in tab order
};

// The command id that Escape and the close box send, as the platform's default dialog handling
// does. A procedure that does not act on it keeps the dialog open.
inline constexpr int cancelCommand = 2;

// The dialog while it is open, as its procedure sees it. Valid only during the calls of
// DialogProcedure; main thread.
class DialogContext {
public:
    virtual ~DialogContext() = default;

    // The current text of a control (typed input without a Windows-1252 form reads as "?");
    // empty for an unknown id.
    virtual std::string controlText(int id) const = 0;
    // Replaces a control's text (a button's caption, an edit's content); unknown ids are ignored.
    // A multi-line edit shows "\r\n" and "\n" as line breaks.
    virtual void setControlText(int id, std::string_view text) = 0;
    virtual void setFocus(int id) = 0;
    virtual void setTitle(std::string_view title) = 0;
    // Closes the dialog once the current procedure call returns; run() then returns `result`.
    virtual void end(int result) = 0;
    // From now on the dialog's event loop calls DialogProcedure::tick about every `ms`
    // milliseconds (the procedure's timer, for work it waits on); 0 or less stops it.
    virtual void setTicker(int ms) = 0;
};

// What a dialog does: the counterpart of a dialog procedure. Implemented by the shell and the
// online services; owned by the caller of run().
class DialogProcedure {
public:
    virtual ~DialogProcedure() = default;

    // Once, after the controls exist and before the dialog is shown (texts, focus).
    virtual void init(DialogContext& dialog) = 0;

    // A push button was pressed (its id), Return chose the default button (its id), or Escape or
    // the close box asked to cancel (cancelCommand). Ids the dialog does not know do nothing.
    virtual void command(DialogContext& dialog, int id) = 0;

    // The ticker set with DialogContext::setTicker is due. Nothing by default.
    virtual void tick(DialogContext& dialog) { (void)dialog; }
};

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The button captions of message boxes, from the loaded language ("[ok]", "[cancel]", "[yes]",
// "[no]"); the platform's own captions are never used.
struct MessageTexts {
    std::string ok = "OK";
    std::string cancel = "Cancel";
    std::string yes = "Yes";
    std::string no = "No";
};

// Runs dialogs and message boxes modally over the main window. While one is open the game's loop
// does not run; the host keeps the main window painted. Main thread only; implemented by
// platform::qt::DialogHost and platform::fake::ScriptedDialogs.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Builds the dialog from the template, calls procedure.init, shows it and runs its own event
    // loop until the procedure calls end(); returns that result. Returns -1 at once, without
    // calling the procedure, when no dialog can be shown (no display). Re-entrant: a procedure may
    // open a message box or another dialog.
    virtual int run(const DialogTemplate& dialog, DialogProcedure& procedure) = 0;

    // A message box over the open dialog (or the main window), with the buttons' texts given.
    // Closing it without a choice answers Cancel or No (Ok for an Ok box). Without a display the
    // answer is Cancel, No or Ok at once.
    virtual MessageAnswer messageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                                     const MessageTexts& texts) = 0;

    // Called whenever a dialog has been moved, so the play area behind it is painted again (the
    // shell passes its window's present). Set once by the main loop before the first dialog.
    virtual void setOwnerRepaint(std::function<void()> repaint) = 0;
};

}  // namespace platform
