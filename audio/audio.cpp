// Placeholder translation unit until the audio implementation lands.
#include "audio/music_player.h"
#include "audio/sound_effect.h"
