// Sound effects are always started in the background, from their beginning.
#pragma once

#include "platform/platform.h"

inline void play_effect(SoundHandle sound) {
    play_sound(sound, 1, 1);
}
