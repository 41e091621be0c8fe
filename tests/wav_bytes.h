// Stand-in sounds for tests, benchmarks and fuzzers: the bytes of a plain PCM WAV
// file ("RIFF", "WAVE", a 16-byte "fmt " chunk and one "data" chunk).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// `frames` frames of `channels` channels of `bits`-bit samples at `rate`. Each
// sample is silence (0x80 in 8 bits, 0 in more) unless `sample` gives it, frame by
// frame, the same for every channel.
inline std::vector<uint8_t> wav_bytes(uint32_t rate, uint32_t frames, int channels = 1,
                                      int bits = 16,
                                      const std::function<int(uint32_t frame)> &sample = {}) {
    const uint32_t sample_bytes = uint32_t(bits / 8), frame_bytes = sample_bytes * channels;
    const uint32_t data = frames * frame_bytes;
    // Made at its full size and written in place: no growing, which GCC 12's
    // optimiser takes for an overflow.
    std::vector<uint8_t> b(44 + size_t(data), bits == 8 ? 0x80 : 0);
    size_t at = 0;
    auto text = [&](const char *s) {
        for (; *s; ++s)
            b[at++] = uint8_t(*s);
    };
    auto put = [&](uint32_t v, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            b[at++] = uint8_t(v >> (8 * i));
    };
    text("RIFF");
    put(36 + data, 4);
    text("WAVEfmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(uint32_t(channels), 2);
    put(rate, 4);
    put(rate * frame_bytes, 4);
    put(frame_bytes, 2);
    put(uint32_t(bits), 2);
    text("data");
    put(data, 4);
    if (!sample) return b; // silence, as made
    for (uint32_t f = 0; f < frames; ++f) {
        uint32_t v = uint32_t(sample(f));
        for (int c = 0; c < channels; ++c)
            put(v, sample_bytes);
    }
    return b;
}
