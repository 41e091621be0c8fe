#include "platform/audio/wav_chunks.h"

#include <cstring>

namespace kit {

bool wav_chunks_fit(const uint8_t *bytes, size_t size) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t *p = bytes + at + 4;
        uint64_t length =
            uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24;
        if (length > size - at - 8) return false;
        at += 8 + size_t(length);
        if (length & 1) ++at; // chunks are padded to even lengths (the last pad may be missing)
        if (at > size) break;
    }
    return true;
}

} // namespace kit
