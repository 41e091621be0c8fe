// Fuzzes the decompressor with raw blocks, and the packer's compression with a
// round trip that must give back every byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/archive_decompress.h"
#include "assets/archive_format.h"
#include "assets/archive_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        std::vector<uint8_t> packed = compress_block(data, size);
        std::vector<uint8_t> out(size);
        if (decompress_block(packed.data(), packed.size(), uint32_t(size), out.data()) !=
                DecompressResult::ok ||
            (size && std::memcmp(out.data(), data, size) != 0))
            std::abort();
        return 0;
    }
    // The block says how big it unpacks; the entry says so too, usually the same.
    uint32_t expected = size >= 4 ? archive_format::read_u32(data) : 0;
    if (mode & 2) expected ^= mode >> 2;
    if (expected > (1u << 20) || !unpacked_size_possible(size, expected)) return 0;
    std::vector<uint8_t> out(expected);
    decompress_block(data, size, expected, out.data());
    return 0;
}
