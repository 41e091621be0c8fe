// Compressed members: a 9-byte head (unpacked size, packed size, escape byte)
// and a stream of literals and back-references introduced by the escape byte.
#pragma once

#include <cstddef>
#include <cstdint>

enum class DecompressResult {
    ok,
    size_mismatch,     // the head disagrees with the entry, or the stream with the head
    before_start,      // a back-reference reaching before the first output byte
    ends_in_reference, // the stream stops inside a back-reference
    unknown_distance,  // distance form 3
};

// True when a block of `block_size` bytes could possibly unpack to `unpacked_size`
// bytes: lets the caller refuse an absurd size before allocating for it.
bool unpacked_size_possible(size_t block_size, uint32_t unpacked_size);

// Unpacks the whole block (`block_size` bytes, head included, already descrambled)
// into `out`, which holds `expected_size` bytes: the entry's size. Never reads or
// writes outside the two buffers, whatever the block holds.
DecompressResult decompress_block(const uint8_t *block, size_t block_size, uint32_t expected_size,
                                  uint8_t *out);
