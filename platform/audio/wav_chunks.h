// A look at a WAV file's chunks before SDL reads it. SDL allocates whatever size a
// chunk claims before it finds the file shorter, so a sound file of a few hundred
// bytes claiming gigabytes of sound data would take that much memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// False unless the bytes are a RIFF WAVE file whose every chunk lies within them.
bool wav_chunks_fit(const uint8_t *bytes, size_t size);

} // namespace kit
