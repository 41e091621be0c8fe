#include "platform/audio/wav_chunks.h"

#include <cstring>

namespace kit {

namespace {

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
unsigned le16(const uint8_t *p) {
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

} // namespace

bool read_wav_chunks(const uint8_t *bytes, size_t size, WavChunks &chunks) {
    chunks = WavChunks{};
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    // Every step is taken only after checking it stays within the file, so `at`
    // never passes `size` (a last chunk of odd length may end the file unpadded).
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t *chunk = bytes + at;
        const size_t left = size - at - 8;
        const uint32_t length = le32(chunk + 4);
        if (length > left) return false;
        if (!std::memcmp(chunk, "fmt ", 4) && !chunks.has_format && length >= 16) {
            chunks.has_format = true;
            chunks.channels = le16(chunk + 10);
            chunks.rate = le32(chunk + 12);
            chunks.bits = le16(chunk + 22);
        } else if (!std::memcmp(chunk, "data", 4) && !chunks.has_data) {
            chunks.has_data = true;
            chunks.data_bytes = length;
        }
        const size_t padded = size_t(length) + (length & 1);
        if (padded >= left) break; // the last chunk, its pad byte perhaps missing
        at += 8 + padded;
    }
    return true;
}

double wav_chunks_seconds(const WavChunks &chunks) {
    // Worked out, not taken from the header's own byte rate, which costs nothing to
    // get wrong.
    const uint64_t bytes_per_second =
        uint64_t(chunks.rate) * chunks.channels * ((chunks.bits + 7) / 8);
    if (!chunks.has_format || !chunks.has_data || bytes_per_second == 0) return -1;
    return double(chunks.data_bytes) / double(bytes_per_second);
}

} // namespace kit
