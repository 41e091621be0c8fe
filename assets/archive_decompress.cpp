/*
 * Unpacks a compressed member in one pass over its stream, after a cheap size test that a caller
 * can make before allocating the output. The stream is read as plain runs separated by escapes: an
 * escape is followed either by itself, for one literal, or by a code for a copy from output
 * already written. Input is checked before it is read and room before it is written, and `pos`
 * stays at or below `size`, so `size - pos` cannot wrap.
 */
#include "assets/archive_decompress.h"

#include <cstring>

#include "assets/archive_format.h"

using namespace archive_format;

bool unpacked_size_possible(size_t block_size, uint32_t unpacked_size) {
    if (block_size < compressed_head_size) return false;
    // The richest four stream bytes (escape, code, length byte, distance) give 8195 bytes.
    uint64_t stream = block_size - compressed_head_size;
    // 8195 / 4 rounded up is 2049, so a 13-byte block, with 4 stream bytes, may claim up to 8196
    // bytes.
    return uint64_t(unpacked_size) <= stream * (longest_match / 4 + 1);
}

DecompressResult decompress_block(const uint8_t *block, size_t block_size, uint32_t expected_size,
                                  uint8_t *out) {
    if (block_size < compressed_head_size) return DecompressResult::size_mismatch;
    if (read_u32(block) != expected_size || read_u32(block + 4) != block_size)
        return DecompressResult::size_mismatch;
    const uint8_t escape = block[8];
    const uint8_t *in = block + compressed_head_size;
    const uint8_t *const in_end = block + block_size;
    size_t pos = 0;
    const size_t size = expected_size;

    while (in < in_end) {
        // Plain bytes up to the next escape are copied as one run: in pictures and
        // sounds that are already compressed, nearly the whole stream is such runs.
        const void *next_escape = std::memchr(in, escape, size_t(in_end - in));
        const uint8_t *run_end = next_escape ? static_cast<const uint8_t *>(next_escape) : in_end;
        const size_t run = size_t(run_end - in);
        if (run > size - pos) return DecompressResult::size_mismatch;
        if (run > 0) std::memcpy(out + pos, in, run);
        pos += run;
        in = run_end;
        if (in == in_end) break;
        ++in; // the escape
        if (in == in_end) return DecompressResult::ends_in_reference;
        uint8_t c = *in++;
        if (c == escape) {
            if (pos >= size) return DecompressResult::size_mismatch;
            out[pos++] = escape;
            continue;
        }
        // Undoes the shift in `Compressor::reference`, which writes codes from the escape value up
        // one higher.
        if (c > escape) --c;
        size_t length = c >> 3;
        if (c & 4) {
            if (in == in_end) return DecompressResult::ends_in_reference;
            length += size_t(*in++) << 5;
        }
        length += shortest_match;
        size_t distance;
        switch (c & 3) {
        case 0:
            if (in_end - in < 1) return DecompressResult::ends_in_reference;
            distance = in[0];
            in += 1;
            break;
        case 1:
            if (in_end - in < 2) return DecompressResult::ends_in_reference;
            distance = size_t(in[0]) | size_t(in[1]) << 8;
            in += 2;
            break;
        case 2:
            if (in_end - in < 3) return DecompressResult::ends_in_reference;
            distance = size_t(in[0]) | size_t(in[1]) << 8 | size_t(in[2]) << 16;
            in += 3;
            break;
        default:
            return DecompressResult::unknown_distance;
        }
        distance += 1;
        // A distance equal to `pos` is still valid and copies from the first output byte.
        if (distance > pos) return DecompressResult::before_start;
        if (length > size - pos) return DecompressResult::size_mismatch;
        uint8_t *dst = out + pos;
        const uint8_t *src = dst - distance;
        // memcpy needs separate ranges. With distance 3 and length 8, output `abc` continues as
        // `abcabcab`, which takes the byte-by-byte copy; distance 1 just repeats one byte.
        if (distance >= length) {
            std::memcpy(dst, src, length);
        } else if (distance == 1) {
            std::memset(dst, *src, length);
        } else {
            // Overlapping: the copy reads bytes it has just written.
            for (size_t i = 0; i < length; ++i)
                dst[i] = src[i];
        }
        pos += length;
    }
    // A stream that ends early, with output still unfilled, is an error as well.
    return pos == size ? DecompressResult::ok : DecompressResult::size_mismatch;
}
