// The player's loudness of the music and of the sound effects, applied where the
// mixer hands over each stretch of sound (audio/sound.cpp). Both set from the main
// thread, read on the audio thread.
#pragma once

#include <cstdint>

namespace kit {

// Scales `samples` 16-bit samples by the music's, or the effects', volume. At full
// volume the samples are left exactly as they are.
void scale_music(int16_t *samples, int count);
void scale_effects(int16_t *samples, int count);

} // namespace kit
