// The small pieces every replay layout is made of: varints, fixed-size numbers,
// strings and checkpoints, written and read; and the inflating of one compressed
// stretch. Shared by the layout's readers and writers (replay_format.cpp,
// replay_chunks.cpp); nothing else includes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/replay_format.h"

namespace replay {

// ---- Bytes out ----
struct Out {
    std::vector<uint8_t> &b;
    void byte(uint8_t v) { b.push_back(v); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            b.push_back(uint8_t(v | 0x80));
            v >>= 7;
        }
        b.push_back(uint8_t(v));
    }
    void zigzag(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    void string(const std::string &s) {
        varint(s.size());
        b.insert(b.end(), s.begin(), s.end());
    }
};

// ---- Bytes in: every read past the end marks the input bad and answers 0 ----
struct In {
    const uint8_t *p;
    size_t size;
    size_t pos = 0;
    bool bad = false;
    uint8_t byte() {
        if (pos >= size) {
            bad = true;
            return 0;
        }
        return p[pos++];
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t c = byte();
            v |= uint64_t(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        bad = true;
        return 0;
    }
    int64_t zigzag() {
        uint64_t v = varint();
        return int64_t(v >> 1) ^ -int64_t(v & 1);
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(byte()) << (8 * i);
        return v;
    }
    // A count of things still to come, each at least `min_bytes` long.
    size_t count(size_t min_bytes = 1) {
        uint64_t n = varint();
        if (n > (size - pos) / (min_bytes ? min_bytes : 1)) {
            bad = true;
            return 0;
        }
        return size_t(n);
    }
    std::string string() {
        size_t n = count();
        if (bad) return {};
        std::string s(reinterpret_cast<const char *>(p + pos), n);
        pos += n;
        return s;
    }
};

inline void write_checkpoint_parts(Out &out, const Checkpoint &c, const Checkpoint *before) {
    uint32_t changed = 0;
    for (int i = 0; i < STATE_PARTS; ++i)
        if (!before || before->parts[i] != c.parts[i]) changed |= 1u << i;
    out.varint(changed);
    for (int i = 0; i < STATE_PARTS; ++i)
        if (changed & (1u << i)) out.u32(c.parts[i]);
}

inline void read_checkpoint_parts(In &in, Checkpoint &c, const Checkpoint *before) {
    uint64_t changed = in.varint();
    for (int i = 0; i < STATE_PARTS; ++i)
        c.parts[i] = changed & (1u << i) ? in.u32() : before ? before->parts[i] : 0;
}

// Inflates exactly `body_size` bytes, growing the buffer only as bytes actually
// come out, so junk claiming a huge body fails before anything large is allocated.
bool inflate_body(const uint8_t *packed, size_t packed_size, size_t body_size,
                  std::vector<uint8_t> &body);
// A body compressed as one zlib stream; empty on failure.
std::vector<uint8_t> deflate_body(const std::vector<uint8_t> &body, int level);

// The start files, as both layouts carry them.
void write_start_files(Out &out, const std::vector<StartFile> &files);
void read_start_files(In &in, std::vector<StartFile> &files);

} // namespace replay
