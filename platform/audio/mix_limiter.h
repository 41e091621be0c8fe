// Headroom for the sound mix: effects overlapping each other and the music must
// never clip.
//
// The mixer adds the effects into its 16-bit stream with saturation, so a sum
// above full scale is lost there and nothing later can mend it. So the effects
// enter that stream at a quarter of their level (room for four at full scale),
// the music is rendered apart at its own level, and the two are added here at
// full precision. What still reaches full scale is brought down by a limiter that
// acts at once and lets go slowly; below its ceiling everything passes unchanged,
// so the music is as loud as it always was.
#pragma once

#include <cstdint>

namespace kit {

// How far the effects are lowered in the mixer's stream (and raised again here).
constexpr int mix_headroom = 4;
// The loudest sample the mix may hold: just below full scale.
constexpr int mix_ceiling = 32000;

struct MixLimiter {
    float gain = 1.0f; // 1 when nothing is being limited
    float release = 0; // the share of the way back to 1 taken each frame
};

// A limiter that lets go over `release_seconds` at `rate` frames a second.
MixLimiter make_mix_limiter(int rate, float release_seconds);

// Interleaved stereo: out = music + mix_headroom * effects, limited to the ceiling.
// `music` may be null (no music rendered).
void limit_mix(MixLimiter &limiter, const int16_t *music, int16_t *effects_and_out, int frames);

} // namespace kit
