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
inline constexpr std::uint16_t clientPage = 40009;        // the client's page in the browser
inline constexpr std::uint16_t publisherPage = 40010;     // the publisher's page in the browser
inline constexpr std::uint16_t quit = 40024;
inline constexpr std::uint16_t english = 40025;
inline constexpr std::uint16_t swedish = 40026;
inline constexpr std::uint16_t startGame = 40028;
inline constexpr std::uint16_t sendGame = 40031;
inline constexpr std::uint16_t musicOn = 40032;
inline constexpr std::uint16_t musicOff = 40033;
inline constexpr std::uint16_t soundEffectsOn = 40034;
inline constexpr std::uint16_t soundEffectsOff = 40035;

// The greyed spacer on the menu bar; it can never be chosen, so it never reaches the dispatch.
inline constexpr std::uint16_t spacer = 65535;

}  // namespace text::command
