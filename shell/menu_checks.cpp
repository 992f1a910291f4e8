// The menu's check marks, greyed factors and volume texts.
#include "shell/menu_checks.h"

#include <string>

#include "shell/menu_states.h"
#include "text/command_ids.h"
#include "text/text_table.h"

namespace shell {

// Turns one snapshot of the loop's state into calls on the menu. On/off pairs get opposite marks
// from one flag, the scale items a mark and an enabled flag, and the volume items a text built
// from the table's label and the number. Nothing is remembered here, so a repeated call relies on
// MenuStates to drop what the menu already shows.
void showMenuChecks(MenuStates& m, const MenuChecks& state, const text::TextTable& texts) {
    namespace cmd = text::command;
    m.setChecked(cmd::pause, state.paused);
    m.setChecked(cmd::musicOn, state.musicOn);
    m.setChecked(cmd::musicOff, !state.musicOn);
    m.setChecked(cmd::soundEffectsOn, state.effectsOn);
    m.setChecked(cmd::soundEffectsOff, !state.effectsOn);
    m.setChecked(cmd::mute, state.muted);
    m.setChecked(cmd::pauseInBackground, state.pauseInBackground);
    // Only the factors whose window fits the screen are offered.
    for (int k = 1; k <= state.maxScale; ++k) {
        // The ids of the factors must run on from scale1 without a gap: factor 3 is scale1 + 2.
        m.setChecked(cmd::scale1 + k - 1, state.scale == k);
        m.setEnabled(cmd::scale1 + k - 1, k <= state.fittingScale);
    }
    m.setEnabled(cmd::scaleUp, state.scale < state.fittingScale);
    m.setEnabled(cmd::scaleDown, state.scale > 1);
    m.setChecked(cmd::fullScreen, state.fullScreen);
    // While no language is set, the empty optional equals neither value and both items stay
    // unmarked.
    m.setChecked(cmd::english, state.language == text::Language::English);
    m.setChecked(cmd::swedish, state.language == text::Language::Swedish);
    // The volume items say where the volume stands.
    auto level = [&](const char* key, int volume) {
        return texts.lookup(key) + " (" + std::to_string(volume) + " %)";
    };
    m.setText(cmd::musicLouder, level("[mnu_settings_mus_up]", state.musicVolume));
    m.setText(cmd::musicSofter, level("[mnu_settings_mus_down]", state.musicVolume));
    m.setText(cmd::effectsLouder, level("[mnu_settings_sfx_up]", state.effectsVolume));
    m.setText(cmd::effectsSofter, level("[mnu_settings_sfx_down]", state.effectsVolume));
}

}  // namespace shell
