// What the menu shows of the loop's state: check marks, the factors that fit, the volume levels.
#pragma once

#include <cstdint>
#include <optional>

namespace text {
class TextTable;
enum class Language : std::int32_t;
}  // namespace text

namespace shell {

class MenuStates;

// The loop's state as far as the menu shows it.
struct MenuChecks {
    bool paused = false;  // the player's own pause
    bool musicOn = true;
    bool effectsOn = true;
    bool muted = false;
    bool pauseInBackground = true;
    bool fullScreen = false;  // wanted, whether or not the switch is done
    int scale = 1;
    int fittingScale = 1;  // the largest factor whose window fits the screen
    int maxScale = 4;
    int musicVolume = 100;
    int effectsVolume = 100;
    std::optional<text::Language> language;
};

// Sets every item that shows a state; MenuStates passes on only what changed, so the loop calls
// this every pass. The volume items read "<text> (70 %)" in the table's language.
void showMenuChecks(MenuStates& menu, const MenuChecks& state, const text::TextTable& texts);

}  // namespace shell
