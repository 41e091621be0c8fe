/*
 * Each frame is summed in 32 bits, its peak may lower the gain, and only then is it written; the
 * gain stays in the caller's limiter, so a release carries on across buffers.
 */
#include "platform/audio/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kit {

MixLimiter make_mix_limiter(int rate, float release_seconds) {
    MixLimiter l;
    // After `release_seconds` without a new peak, the gain's distance from 1 has shrunk to 1/e,
    // about 37%.
    l.release = 1.0f - std::exp(-1.0f / (float(rate) * release_seconds));
    return l;
}

namespace {

int16_t to_sample(float v) {
    long s = std::lround(v);
    if (s > mix_ceiling) s = mix_ceiling;
    if (s < -mix_ceiling) s = -mix_ceiling;
    return int16_t(s);
}

} // namespace

// Both channels share one gain, so the picture of the sound does not move when
// one side is loud.
void limit_mix(MixLimiter &limiter, const int16_t *music, int16_t *io, int frames) {
    for (int i = 0; i < frames; ++i) {
        int32_t left = int32_t(io[2 * i]) * mix_headroom;
        int32_t right = int32_t(io[2 * i + 1]) * mix_headroom;
        if (music) {
            left += music[2 * i];
            right += music[2 * i + 1];
        }
        int32_t peak = std::max(std::abs(left), std::abs(right));
        // Tested against the current gain, so a release under way is cut only if this peak would
        // still pass the ceiling: a peak of 64000 gives 0.5.
        if (float(peak) * limiter.gain > float(mix_ceiling))
            limiter.gain = float(mix_ceiling) / float(peak);
        if (limiter.gain >= 1.0f) {
            io[2 * i] = to_sample(float(left));
            io[2 * i + 1] = to_sample(float(right));
            continue;
        }
        io[2 * i] = to_sample(float(left) * limiter.gain);
        io[2 * i + 1] = to_sample(float(right) * limiter.gain);
        limiter.gain += (1.0f - limiter.gain) * limiter.release;
        // The steps shrink as the gain nears 1; the snap brings back the unscaled path.
        if (limiter.gain > 0.9995f) limiter.gain = 1.0f; // a step of 0.05%: unheard
    }
}

} // namespace kit
