// The command ids that the menu and the push buttons produce and the main loop dispatches.
#pragma once

#include <cstdint>

namespace text::command {

// No command: what the blank filler button and an empty command queue yield.
inline constexpr std::uint16_t none = 0;

inline constexpr std::uint16_t newGame = 40001;           // also the F1 key
inline constexpr std::uint16_t gameRules = 40002;         // info box with the rules
inline constexpr std::uint16_t competitionRules = 40004;  // info box with the competition rules
inline constexpr std::uint16_t aboutPublisher = 40006;    // info box about the publisher
inline constexpr std::uint16_t registerScore = 40007;
inline constexpr std::uint16_t clientPage = 40009;     // the client's page in the browser
inline constexpr std::uint16_t publisherPage = 40010;  // the publisher's page in the browser
inline constexpr std::uint16_t quit = 40024;
inline constexpr std::uint16_t english = 40025;
inline constexpr std::uint16_t swedish = 40026;
inline constexpr std::uint16_t startGame = 40028;
inline constexpr std::uint16_t sendGame = 40031;
inline constexpr std::uint16_t musicOn = 40032;
inline constexpr std::uint16_t musicOff = 40033;
inline constexpr std::uint16_t soundEffectsOn = 40034;
inline constexpr std::uint16_t soundEffectsOff = 40035;

// The desktop's conveniences beyond the original menu.
inline constexpr std::uint16_t pause = 40040;          // also P and the Pause key
inline constexpr std::uint16_t musicLouder = 40041;    // F6
inline constexpr std::uint16_t musicSofter = 40042;    // F5
inline constexpr std::uint16_t effectsLouder = 40043;  // F8
inline constexpr std::uint16_t effectsSofter = 40044;  // F7
inline constexpr std::uint16_t mute = 40045;           // M
inline constexpr std::uint16_t pauseInBackground = 40046;
inline constexpr std::uint16_t scale1 = 40051;  // scale1 + n - 1 is factor n, up to 4
inline constexpr std::uint16_t scale2 = 40052;
inline constexpr std::uint16_t scale3 = 40053;
inline constexpr std::uint16_t scale4 = 40054;
inline constexpr std::uint16_t scaleUp = 40055;           // Ctrl+plus
inline constexpr std::uint16_t scaleDown = 40056;         // Ctrl+minus
inline constexpr std::uint16_t scaleLargest = 40057;      // the window's maximise button
inline constexpr std::uint16_t fullScreen = 40058;        // also F11 and Alt+Enter
inline constexpr std::uint16_t leaveFullScreen = 40059;   // Escape
inline constexpr std::uint16_t screenshot = 40060;        // F12: the play area at 332 x 440
inline constexpr std::uint16_t screenshotWindow = 40061;  // Shift+F12: the window as it is shown
inline constexpr std::uint16_t highScores = 40062;        // the high-score list in the browser

// The greyed spacer on the menu bar; it can never be chosen, so it never reaches the dispatch.
inline constexpr std::uint16_t spacer = 65535;

}  // namespace text::command
