// The push buttons beside the play area as data: the desktop's button bar and the web page's
// buttons are both built from it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "text/command_ids.h"

namespace text {

struct ButtonTemplate {
    std::string_view key;  // the caption's key into the text table; empty for the filler
    std::uint16_t commandId;
    int height;  // pixels in the column
};

// Top to bottom; the last is a blank filler without a command.
inline constexpr std::array<ButtonTemplate, 7> buttonColumn = {{
    {"[bgrp_gamerules]", command::gameRules, 50},
    {"[bgrp_comporules]", command::competitionRules, 50},
    {"[bgrp_reg]", command::registerScore, 50},
    {"[bgrp_ovistawww]", command::publisherPage, 40},
    {"[bgrp_clientwww]", command::clientPage, 40},
    {"[bgrp_send]", command::sendGame, 50},
    {"", command::none, 157},
}};

}  // namespace text
