// The player's volumes: percentages kept for the audio thread, which scales the
// music and the effects by them just before they are mixed together.
#include "platform/audio/volume.h"

#include <algorithm>
#include <atomic>

#include "platform/platform.h"

namespace kit {

namespace {

std::atomic<int> music_percent{100};
std::atomic<int> effects_percent{100};

void scale(int16_t *samples, int count, int percent) {
    if (percent >= 100) return; // full volume: the mix stays bit for bit as it was
    for (int i = 0; i < count; ++i)
        samples[i] = int16_t(samples[i] * percent / 100);
}

} // namespace

void scale_music(int16_t *samples, int count) {
    scale(samples, count, music_percent.load(std::memory_order_relaxed));
}

void scale_effects(int16_t *samples, int count) {
    scale(samples, count, effects_percent.load(std::memory_order_relaxed));
}

} // namespace kit

int set_music_volume(int percent) {
    kit::music_percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
    return 0;
}

int set_sound_volume(int percent) {
    kit::effects_percent.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
    return 0;
}

int music_volume() {
    return kit::music_percent.load(std::memory_order_relaxed);
}

int sound_volume() {
    return kit::effects_percent.load(std::memory_order_relaxed);
}
