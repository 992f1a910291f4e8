// The six sound effects, synthesised from short recipes.
#pragma once

#include <vector>

namespace resgen {

inline constexpr int kSampleRate = 11025;

// Samples in -1..1 at 11025 Hz, without DC and with short fades at both ends.
std::vector<float> switchOffSound();   // 386
std::vector<float> lifeLostSound();    // 387
std::vector<float> accidentSound();    // 388
std::vector<float> fiddlerSound();     // 389
std::vector<float> warningSound();     // 391
std::vector<float> failSound();        // 392

}  // namespace resgen
