// Menu 128 of the main window as data: the shell builds its menu bar from it, tests their fakes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/command_ids.h"

namespace text {

// An item of a popup: its text is a key into the text table.
struct MenuItemTemplate {
    std::string_view key;
    std::uint16_t commandId;
};

// An item of the menu bar: a popup (commandId none, items non-empty) or a plain item such as the
// spacer (no items). Greyed items cannot be chosen.
struct MenuBarItemTemplate {
    std::string_view text;
    std::uint16_t commandId;
    bool greyed;
    std::span<const MenuItemTemplate> items;
};

// The spacer's text: one blank, never translated, so the language menu stands apart.
inline constexpr std::string_view menuSpacerText = " ";

namespace menu128 {

inline constexpr std::array<MenuItemTemplate, 4> game = {{
    {"[mnu_game_new]", command::newGame},
    {"[mnu_game_start]", command::startGame},
    {"[mnu_game_pause]", command::pause},
    {"[mnu_game_quit]", command::quit},
}};
inline constexpr std::array<MenuItemTemplate, 3> info = {{
    {"[mnu_info_gamerules]", command::gameRules},
    {"[mnu_info_comporules]", command::competitionRules},
    {"[mnu_info_ovista]", command::aboutPublisher},
}};
inline constexpr std::array<MenuItemTemplate, 5> internet = {{
    {"[mnu_inet_reg]", command::registerScore},
    {"[mnu_inet_scores]", command::highScores},
    {"[mnu_inet_send]", command::sendGame},
    {"[mnu_inet_ovista]", command::publisherPage},
    {"[mnu_inet_client]", command::clientPage},
}};
inline constexpr std::array<MenuItemTemplate, 10> settings = {{
    {"[mnu_settings_mus_on]", command::musicOn},
    {"[mnu_settings_mus_off]", command::musicOff},
    {"[mnu_settings_sfx_on]", command::soundEffectsOn},
    {"[mnu_settings_sfx_off]", command::soundEffectsOff},
    {"[mnu_settings_mus_up]", command::musicLouder},
    {"[mnu_settings_mus_down]", command::musicSofter},
    {"[mnu_settings_sfx_up]", command::effectsLouder},
    {"[mnu_settings_sfx_down]", command::effectsSofter},
    {"[mnu_settings_mute]", command::mute},
    {"[mnu_settings_focus_pause]", command::pauseInBackground},
}};
inline constexpr std::array<MenuItemTemplate, 9> window = {{
    {"[mnu_window_1x]", command::scale1},
    {"[mnu_window_2x]", command::scale2},
    {"[mnu_window_3x]", command::scale3},
    {"[mnu_window_4x]", command::scale4},
    {"[mnu_window_larger]", command::scaleUp},
    {"[mnu_window_smaller]", command::scaleDown},
    {"[mnu_window_full]", command::fullScreen},
    {"[mnu_window_shot]", command::screenshot},
    {"[mnu_window_shot_full]", command::screenshotWindow},
}};
inline constexpr std::array<MenuItemTemplate, 2> language = {{
    {"[mnu_lang_eng]", command::english},
    {"[mnu_lang_swe]", command::swedish},
}};

}  // namespace menu128

// The menu bar, left to right.
inline constexpr std::array<MenuBarItemTemplate, 7> menu128Template = {{
    {"[mnu_game]", command::none, false, menu128::game},
    {"[mnu_info]", command::none, false, menu128::info},
    {"[mnu_inet]", command::none, false, menu128::internet},
    {"[mnu_settings]", command::none, false, menu128::settings},
    {"[mnu_window]", command::none, false, menu128::window},
    {menuSpacerText, command::spacer, true, {}},
    {"[mnu_lang]", command::none, false, menu128::language},
}};

}  // namespace text
