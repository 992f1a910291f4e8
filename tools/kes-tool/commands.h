// The subcommands of kes-tool. Each takes the arguments after its own name and returns the exit
// status: 0 success, 1 bad input or usage (with a message on standard error), 2 a failed check.
#pragma once

#include <span>
#include <string_view>

namespace kestool {

using Args = std::span<const std::string_view>;

int runRle(Args args);        // rle info|decode|encode
int runResources(Args args);  // resources list|extract|sheet
int runSim(Args args);        // sim: the real game, headless
int runReplay(Args args);     // replay: a recorded game played again
int runMidi(Args args);       // midi info
int runScoreForm(Args args);  // score-form: the body a registration would post
int runRegister(Args args);   // register: post it to the configured score server

}  // namespace kestool
