// A WAV file's chunks, read once when a sound loads: the sound budget takes its
// length from them, and SDL is handed only a file whose chunks all lie within its
// bytes. SDL allocates whatever size a chunk claims before it finds the file
// shorter, so a sound file of a few hundred bytes claiming gigabytes of sound data
// would otherwise take that much memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// What the format and data chunks say (the first of each).
struct WavChunks {
    bool has_format = false;
    unsigned channels = 0;
    unsigned bits = 0; // per sample
    uint32_t rate = 0; // frames per second
    bool has_data = false;
    uint64_t data_bytes = 0;
};

// False unless the bytes are a RIFF WAVE file whose every chunk lies within them
// (only the last chunk's pad byte may be missing). Called by the sound loader, once
// per file; touches nothing but `chunks`.
bool read_wav_chunks(const uint8_t *bytes, size_t size, WavChunks &chunks);

// The audio the chunks hold, in seconds; -1 without a format or data chunk, or with
// a format that gives no bytes per second.
double wav_chunks_seconds(const WavChunks &chunks);

} // namespace kit
