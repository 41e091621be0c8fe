// Fuzzes the body of a replay file: the input is the body itself, compressed here
// and given its header, so every mutation reaches the reader behind the
// compressed layer. Every pass is then read as a replay reads them.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/replay_reading.h"
#include "platform/replay/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uLongf packed_size = compressBound(uLong(size));
    std::vector<uint8_t> bytes(12 + packed_size);
    std::memcpy(bytes.data(), replay::MAGIC, 4);
    bytes[4] = uint8_t(replay::VERSION);
    bytes[5] = uint8_t(replay::VERSION >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = uint8_t(uint32_t(size) >> (8 * i));
    if (compress2(bytes.data() + 12, &packed_size, data, uLong(size), 1) != Z_OK) return 0;
    bytes.resize(12 + packed_size);
    fuzz_replay::read_every_pass(bytes);
    return 0;
}
