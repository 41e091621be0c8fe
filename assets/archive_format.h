// The archive format as both the game's reader and the packing tool see it: the
// fixed sizes of its records, the scrambling key and the name keys members are
// found by. Everything the two sides must agree on lives here, once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace archive_format {

constexpr uint8_t magic_0 = 0x44; // "D"
constexpr uint8_t magic_1 = 0x58; // "X"
constexpr uint16_t newest_version = 3;
constexpr size_t header_size = 24;
constexpr size_t directory_record_size = 16;
constexpr size_t compressed_head_size = 9;
constexpr uint32_t directory_attribute = 0x10;
constexpr uint32_t plain_file_attribute = 0x20;
constexpr uint32_t stored_uncompressed = 0xFFFFFFFFu;
constexpr uint32_t root_parent = 0xFFFFFFFFu;
// Back-references reach at most this far back and copy at most this many bytes.
constexpr uint32_t longest_distance = 1u << 24;
constexpr uint32_t shortest_match = 4;
constexpr uint32_t longest_match = 8195;

// FileRecords grew a packed size (and compression) with version 2.
constexpr size_t file_record_size(unsigned version) {
    return version >= 2 ? 44 : 40;
}

// ---- Scrambling ------------------------------------------------------------------
// Every byte of an archive is XORed with key byte (file offset mod 12).
using ArchiveKey = std::array<uint8_t, 12>;

// The key material: twelve copies of this byte, each then bent by the step of
// its position (see archive_key.cpp). These are the format's constants: archives
// made with anything else fail the magic check.
constexpr uint8_t key_default_byte = 0xA7;
// Tried when the header does not read as "DX" with the built key; used as is.
constexpr uint8_t fallback_key_byte = 0x3C;

ArchiveKey build_archive_key();
ArchiveKey fallback_archive_key();
// Scrambles or descrambles (the same thing) `count` bytes that sit at `file_offset`.
void scramble(uint8_t *bytes, size_t count, uint64_t file_offset, const ArchiveKey &key);

// ---- Name keys -------------------------------------------------------------------
// Longest path component we look up or store (the whole path is at most 255 bytes).
constexpr size_t longest_name = 255;

// A path component in its search form: ASCII a-z upper-cased, multi-byte UTF-8
// sequences copied as they are, zero-padded to whole 4-byte units with at least
// one zero byte.
struct NameKey {
    uint16_t units = 0;
    uint16_t checksum = 0;
    std::array<uint8_t, (longest_name + 4) / 4 * 4> bytes{};
    size_t size() const { return size_t(units) * 4; }
};

// Builds the key of the component that starts at `name` and ends at its end, at
// "\" or at "/". Answers the component's length in bytes.
size_t make_name_key(const char *name, size_t length, NameKey &key);

// Little-endian fields.
inline uint16_t read_u16(const uint8_t *p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t read_u32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void write_u16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void write_u32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
inline void write_u64(uint8_t *p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The 24-byte header, descrambled.
struct ArchiveHeader {
    uint16_t version = 0;
    uint32_t table_size = 0;
    uint32_t data_start = 0;
    uint32_t table_start = 0;
    uint32_t file_table_offset = 0;
    uint32_t dir_table_offset = 0;
};

// Answers false when the bytes do not begin with "DX".
bool parse_header(const uint8_t *bytes, ArchiveHeader &header);
void write_header(uint8_t *bytes, const ArchiveHeader &header);

} // namespace archive_format
