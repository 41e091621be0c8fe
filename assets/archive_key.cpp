/*
 * Builds the two 12-byte keys, applies them to archive bytes, and converts the 24-byte header
 * between bytes and fields. The built key bends one byte differently for each position, while the
 * fallback repeats its byte unchanged. XOR undoes itself, so `scramble` serves both directions,
 * provided the caller passes the same file offset. Header bytes have to be descrambled before
 * `parse_header` and scrambled after `write_header`.
 */
#include "assets/archive_format.h"

#include <cstring>

namespace archive_format {
namespace {

uint8_t rotate_left(uint8_t b, int n) {
    // `b` widens to int, and the cast drops the bits pushed past the eighth: 0x81 rotated by 1
    // gives 0x103, stored as 0x03.
    return uint8_t(b << n | b >> (8 - n));
}
uint8_t swap_halves(uint8_t b) {
    return uint8_t(b << 4 | b >> 4);
}

// Each position of the key material is bent its own way, so that twelve equal
// bytes still give twelve different key bytes.
uint8_t bend(int position, uint8_t b) {
    switch (position) {
    case 0:
        return uint8_t(~b);
    case 1:
        return swap_halves(b);
    case 2:
        return rotate_left(b, 3);
    case 3:
        return uint8_t(b ^ 0x6D);
    case 4:
        return uint8_t(~swap_halves(b));
    case 5:
        return uint8_t(rotate_left(b, 6) ^ 0x3B);
    case 6:
        return rotate_left(b, 1);
    case 7:
        return swap_halves(uint8_t(b ^ 0xB5));
    case 8:
        return rotate_left(b, 5);
    case 9:
        return uint8_t(~b ^ 0x27);
    case 10:
        return rotate_left(swap_halves(b), 2);
    default:
        return uint8_t(rotate_left(b, 7) ^ 0x9E);
    }
}

} // namespace

ArchiveKey build_archive_key() {
    ArchiveKey key;
    for (int i = 0; i < 12; ++i)
        key[i] = bend(i, key_default_byte);
    return key;
}

ArchiveKey fallback_archive_key() {
    ArchiveKey key;
    key.fill(fallback_key_byte);
    return key;
}

void scramble(uint8_t *bytes, size_t count, uint64_t file_offset, const ArchiveKey &key) {
    // The key position follows the file offset, not the buffer: at offset 30 the first six bytes
    // use `key[6]` to `key[11]`.
    size_t k = size_t(file_offset % 12);
    size_t i = 0;
    // Byte by byte up to the next multiple of 12, then whole key lengths at a time.
    for (; i < count && k != 0; ++i) {
        bytes[i] ^= key[k];
        k = k == 11 ? 0 : k + 1;
    }
    uint64_t words[3];
    uint8_t twice[24];
    std::memcpy(twice, key.data(), 12);
    std::memcpy(twice + 12, key.data(), 12);
    // 24 bytes are two key lengths and three 64-bit words; copying through memcpy keeps byte order
    // and alignment out of it.
    std::memcpy(words, twice, 24);
    for (; i + 24 <= count; i += 24) {
        uint64_t chunk[3];
        std::memcpy(chunk, bytes + i, 24);
        chunk[0] ^= words[0];
        chunk[1] ^= words[1];
        chunk[2] ^= words[2];
        std::memcpy(bytes + i, chunk, 24);
    }
    for (k = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        k = k == 11 ? 0 : k + 1;
    }
}

bool parse_header(const uint8_t *bytes, ArchiveHeader &header) {
    // A mismatch leaves `header` untouched, so the caller can try another key.
    if (bytes[0] != magic_0 || bytes[1] != magic_1) return false;
    header.version = read_u16(bytes + 2);
    header.table_size = read_u32(bytes + 4);
    header.data_start = read_u32(bytes + 8);
    header.table_start = read_u32(bytes + 12);
    header.file_table_offset = read_u32(bytes + 16);
    header.dir_table_offset = read_u32(bytes + 20);
    return true;
}

void write_header(uint8_t *bytes, const ArchiveHeader &header) {
    bytes[0] = magic_0;
    bytes[1] = magic_1;
    write_u16(bytes + 2, header.version);
    write_u32(bytes + 4, header.table_size);
    write_u32(bytes + 8, header.data_start);
    write_u32(bytes + 12, header.table_start);
    write_u32(bytes + 16, header.file_table_offset);
    write_u32(bytes + 20, header.dir_table_offset);
}

} // namespace archive_format
