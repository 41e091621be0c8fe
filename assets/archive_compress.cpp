/*
 * Packs one member's bytes into a 9-byte head followed by literals and back-references, the stream
 * `decompress_block` unpacks. The constructor picks the escape byte and reserves the head; `run`
 * then goes through the input once, looking up earlier matches in hash chains. `head` holds the
 * newest position for a hash and `previous` links to the older ones, so a position has to be
 * inserted before a later one can match it.
 */
#include <algorithm>
#include <cstring>

#include "assets/archive_format.h"
#include "assets/archive_writer.h"

using namespace archive_format;

namespace {

constexpr int longest_hash_bits = 16;
constexpr int chain_depth = 96;
constexpr uint32_t no_position = 0xFFFFFFFFu;

uint32_t hash4(const uint8_t *p, int bits) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits);
}

// Small members get a small table: clearing it is most of their cost.
int hash_bits_for(size_t size) {
    int bits = 10;
    while (bits < longest_hash_bits && (size_t(1) << bits) < size)
        ++bits;
    return bits;
}

struct Match {
    uint32_t length = 0;
    uint32_t distance = 0;
};

int distance_bytes(uint32_t distance) {
    uint32_t d = distance - 1;
    return d < 0x100 ? 1 : d < 0x10000 ? 2 : 3;
}

int reference_cost(const Match &m) {
    return 2 + (m.length - shortest_match >= 32 ? 1 : 0) + distance_bytes(m.distance);
}

class Compressor {
  public:
    Compressor(const uint8_t *bytes, size_t size)
        : in(bytes), size(size), bits(hash_bits_for(size)), head(size_t(1) << bits, no_position),
          previous(size) {
        size_t counts[256] = {};
        for (size_t i = 0; i < size; ++i)
            ++counts[in[i]];
        // The rarest byte value becomes the escape, because a literal equal to it is written
        // twice; on a tie the lowest value wins.
        escape = uint8_t(std::min_element(counts, counts + 256) - counts);
        out.resize(compressed_head_size);
        write_u32(out.data(), uint32_t(size));
        out[8] = escape;
    }

    std::vector<uint8_t> run() {
        size_t i = 0;
        while (i < size) {
            Match m = longest_at(i);
            if (m.length && i + 1 < size) {
                // One step of patience: a longer match right after is worth a literal.
                insert(i);
                Match next = longest_at(i + 1);
                if (next.length > m.length + 1) {
                    literal(in[i]);
                    ++i;
                    m = next;
                } else {
                    remove_last_insert(i);
                }
            }
            if (m.length && pays(i, m)) {
                reference(m);
                for (size_t end = i + m.length; i < end; ++i)
                    insert(i);
            } else {
                insert(i);
                literal(in[i]);
                ++i;
            }
        }
        // The packed size counts the head too and is known only now; `decompress_block` compares
        // it with the block size.
        write_u32(out.data() + 4, uint32_t(out.size()));
        return std::move(out);
    }

  private:
    const uint8_t *in;
    size_t size;
    // Declared before `head`, whose size is computed from it during construction.
    int bits;
    uint8_t escape = 0;
    std::vector<uint32_t> head;
    std::vector<uint32_t> previous;
    std::vector<uint8_t> out;
    size_t inserted = 0; // positions below this are in the chains

    void insert(size_t i) {
        // Inserting a position twice could link it to itself, and the last three positions lack
        // the four bytes to hash.
        if (i < inserted || i + 4 > size) return;
        uint32_t h = hash4(in + i, bits);
        previous[i] = head[h];
        head[h] = uint32_t(i);
        inserted = i + 1;
    }

    void remove_last_insert(size_t i) {
        if (inserted != i + 1 || i + 4 > size) return;
        head[hash4(in + i, bits)] = previous[i];
        inserted = i;
    }

    Match longest_at(size_t i) {
        Match best;
        if (i + shortest_match > size) return best;
        size_t limit = std::min<size_t>(longest_match, size - i);
        uint32_t candidate = head[hash4(in + i, bits)];
        for (int depth = 0; depth < chain_depth && candidate != no_position; ++depth) {
            if (candidate >= i) {
                candidate = previous[candidate];
                continue;
            }
            size_t distance = i - candidate;
            // Chains run from newest to oldest, so candidates after this one are farther still.
            if (distance > longest_distance) break;
            const uint8_t *a = in + candidate;
            const uint8_t *b = in + i;
            // A longer match must also agree at index `best.length`, so this spares a full scan;
            // the index stays below `limit` because reaching `limit` ends the search.
            if (a[best.length] == b[best.length]) {
                size_t n = 0;
                while (n < limit && a[n] == b[n])
                    ++n;
                if (n >= shortest_match && n > best.length) {
                    best = {uint32_t(n), uint32_t(distance)};
                    if (n == limit) break;
                }
            }
            candidate = previous[candidate];
        }
        return best;
    }

    bool pays(size_t i, const Match &m) const {
        int plain = 0;
        // A reference costs at most 6 bytes, so counting can stop above 8. Four ordinary bytes at
        // distance 300 cost 4 either way and stay literals.
        for (size_t k = i; k < i + m.length && plain <= 8; ++k)
            plain += in[k] == escape ? 2 : 1;
        return reference_cost(m) < plain;
    }

    void literal(uint8_t b) {
        out.push_back(b);
        if (b == escape) out.push_back(b);
    }

    void reference(const Match &m) {
        uint32_t length = m.length - shortest_match;
        uint32_t d = m.distance - 1;
        int form = distance_bytes(m.distance) - 1;
        bool extended = length >= 32;
        // Low five length bits, extension flag and distance form: length 40 at distance 300 gives
        // 36 and 299, hence code 4 * 8 + 4 + 1 = 37, extension byte 1, distance bytes 0x2B 0x01.
        // The highest code is 254, so adding one still fits a byte.
        uint8_t code = uint8_t((length & 31) << 3 | (extended ? 4 : 0) | form);
        // Codes from the escape value up are written one higher, so that a code
        // never reads as the escape byte itself.
        out.push_back(escape);
        out.push_back(code >= escape ? uint8_t(code + 1) : code);
        if (extended) out.push_back(uint8_t(length >> 5));
        for (int k = 0; k <= form; ++k)
            out.push_back(uint8_t(d >> (8 * k)));
    }
};

} // namespace

std::vector<uint8_t> compress_block(const uint8_t *bytes, size_t size) {
    return Compressor(bytes, size).run();
}
