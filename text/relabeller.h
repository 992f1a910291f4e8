// The main window's menu bar and push buttons in the loaded language: relabelled from a text
// table whenever the language changes, with the keys they had kept so that the next language
// starts from the keys again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {
class Menu;
class MenuBar;
}  // namespace platform

namespace text {

class ButtonLabels;
class TextTable;

// Owned by the shell, beside the window whose menu and buttons it holds; it owns neither, nor
// the table it reads. Main (window) thread only.
class Relabeller {
public:
    Relabeller() = default;
    // Forgets the saved keys without touching the menu bar or the buttons, which may already be
    // gone at that point.
    ~Relabeller() = default;

    Relabeller(const Relabeller&) = delete;
    Relabeller& operator=(const Relabeller&) = delete;

    // The window's menu bar, or null for a window without menu (then nothing changes). With a
    // menu bar: restore() (putting any earlier menu's keys back), then that menu from the next
    // relabel on.
    void attachWindow(platform::MenuBar* menuBar);

    // The buttons whose captions relabel() translates; null means no buttons. Any captions saved
    // from earlier buttons are forgotten, not put back.
    void setButtonBar(ButtonLabels* buttonBar);

    // Forgets the menu bar and the buttons without touching them: called before they go.
    void detach();

    // In this order: restoreMenu(), restoreButtons(), relabelMenu(), relabelButtons(), and a
    // redraw of the menu bar. Called after every load of the table.
    void relabel(const TextTable& texts);

    // Puts the saved keys back on menu and buttons and forgets them.
    void restore();

    // What relabelling saved: menu texts in walk order, button captions in bar order.
    const std::vector<std::string>& savedMenuTexts() const { return savedMenuTexts_; }
    const std::vector<std::string>& savedButtonCaptions() const { return savedButtonCaptions_; }
    bool buttonsRelabelled() const { return buttonsRelabelled_; }

    // The menu relabelling keeps at most this many bytes of an item's text, as the menu's text
    // buffer did.
    static constexpr std::size_t maxMenuTextLength = 199;

private:
    // Translate the menu bar and its popups (two levels), saving the texts they had: items whose
    // text is not a key show missingText, except the top-level spacer " ", which stays as it is.
    void relabelMenu(const TextTable& texts);
    void relabelMenuItem(const TextTable& texts, platform::Menu& menu, int pos, bool topLevel);
    void restoreMenu();
    // Translates every button with a non-empty caption, saving the caption it had.
    void relabelButtons(const TextTable& texts);
    void restoreButtons();

    std::vector<std::string> savedMenuTexts_;
    std::vector<std::string> savedButtonCaptions_;
    // The bar positions of the buttons relabelButtons changed, so that exactly those get their
    // captions back.
    std::vector<int> relabelledButtons_;
    platform::MenuBar* menuBar_ = nullptr;
    ButtonLabels* buttonBar_ = nullptr;
    bool buttonsRelabelled_ = false;
};

}  // namespace text
