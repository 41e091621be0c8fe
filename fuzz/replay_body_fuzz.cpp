// Fuzzes the bodies of a replay file: the input is the bodies themselves,
// compressed here and given their header, so every mutation reaches the reader
// behind the compressed layer. The first byte picks the layout: one body (versions
// 1 and 2), or version 3's pieces, cut where the next two bytes say. Every pass is
// then read as a replay reads them.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/replay_reading.h"
#include "platform/replay/replay_format.h"

namespace {

std::vector<uint8_t> whole_body(const uint8_t *data, size_t size) {
    uLongf packed_size = compressBound(uLong(size));
    std::vector<uint8_t> bytes(12 + packed_size);
    std::memcpy(bytes.data(), replay::MAGIC, 4);
    bytes[4] = 2;
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = uint8_t(uint32_t(size) >> (8 * i));
    if (compress2(bytes.data() + 12, &packed_size, data, uLong(size), 1) != Z_OK) return {};
    bytes.resize(12 + packed_size);
    return bytes;
}

std::vector<uint8_t> pieces(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes = replay::replay_file_header();
    if (size < 2) return bytes;
    size_t cuts[2] = {data[0], data[1]};
    data += 2;
    size -= 2;
    for (size_t cut : cuts) {
        cut = cut < size ? cut : size;
        replay::append_chunk(bytes, std::vector<uint8_t>(data, data + cut), 1);
        data += cut;
        size -= cut;
    }
    // The rest: stretches split at each 0xFE 0xFE, so several follow each other.
    const uint8_t *start = data;
    // A mark's two bytes are passed over whole, so 0xFE 0xFE 0xFE is one mark and
    // a 0xFE, never two marks that overlap.
    for (size_t i = 0; i + 1 < size; ++i)
        if (data[i] == 0xFE && data[i + 1] == 0xFE) {
            replay::append_chunk(bytes, std::vector<uint8_t>(start, data + i), 1);
            start = data + i + 2;
            ++i;
        }
    replay::append_chunk(bytes, std::vector<uint8_t>(start, data + size), 1);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> bytes =
        data[0] & 1 ? pieces(data + 1, size - 1) : whole_body(data + 1, size - 1);
    if (!bytes.empty()) fuzz_replay::read_every_pass(bytes);
    return 0;
}
