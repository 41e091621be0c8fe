// Unpacking compressed members, and the packer's compression that feeds it.
#include <gtest/gtest.h>

#include <random>

#include "assets/archive_decompress.h"
#include "assets/archive_format.h"
#include "assets/archive_writer.h"

namespace {

// A block with the given escape byte and stream; the head states `unpacked` bytes.
std::vector<uint8_t> block(uint8_t escape, const std::vector<uint8_t> &stream, uint32_t unpacked) {
    // The head takes nine bytes: unpacked size at 0, packed size at 4, escape at 8. The stream
    // follows at 9.
    std::vector<uint8_t> b(9 + stream.size());
    // Written as given, never checked against the stream, so the damage cases can state a size the
    // stream does not make.
    archive_format::write_u32(&b[0], unpacked);
    // The packed size counts the head too: a three-byte stream states 12.
    archive_format::write_u32(&b[4], uint32_t(b.size()));
    b[8] = escape;
    for (size_t i = 0; i < stream.size(); ++i)
        b[9 + i] = stream[i];
    return b;
}

struct Unpacked {
    DecompressResult result;
    std::vector<uint8_t> bytes;
};

Unpacked unpack(const std::vector<uint8_t> &b, uint32_t expected) {
    // The 0xEE filling makes a byte the reader failed to write show up when the bytes are
    // compared.
    Unpacked u{DecompressResult::ok, std::vector<uint8_t>(expected, 0xEE)};
    u.result = decompress_block(b.data(), b.size(), expected, u.bytes.data());
    return u;
}

// A code byte holds length minus 4 in its top five bits, a flag for a further length byte in bit
// 2, and the distance form in the low two. In the overlapping case, 2 << 3 means length 6 and the
// stored 1 means distance 2, so two literals grow to eight bytes.
TEST(ArchiveDecompress, ReferencesAndEscapes) {
    const uint8_t E = 0x80;
    struct Case {
        const char *what;
        uint8_t escape;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> expected;
    } cases[] = {
        // Code (10 - 4) << 3, distance form 0, distance byte 0: the last byte ten more times.
        {"distance 1 length 10", E, {'A', E, 6 << 3, 0}, std::vector<uint8_t>(11, 'A')},
        {"literal escape", E, {'x', E, E, 'y'}, {'x', E, 'y'}},
        // With the escape at 0x2F, code 0x31 stands for 0x30: length 10, distance 1.
        {"code above the escape", 0x2F, {'B', 0x2F, 0x31, 0}, std::vector<uint8_t>(11, 'B')},
        {"code below the escape", 0xF0, {'B', 0xF0, 0x30, 0}, std::vector<uint8_t>(11, 'B')},
        {"overlapping distance 2",
         E,
         {'a', 'b', E, 2 << 3, 1},
         {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
    };
    for (const Case &c : cases) {
        Unpacked u = unpack(block(c.escape, c.stream, uint32_t(c.expected.size())),
                            uint32_t(c.expected.size()));
        EXPECT_EQ(u.result, DecompressResult::ok) << c.what;
        EXPECT_EQ(u.bytes, c.expected) << c.what;
    }
}

TEST(ArchiveDecompress, LongLengthsAndFarDistances) {
    const uint8_t E = 0xFF;
    // 300 literals, then 8195 bytes from 300 back (two-byte distance, extended length).
    std::vector<uint8_t> stream, expected;
    // Taken modulo 200, no literal reaches 0xFF, so none needs doubling as an escape.
    for (int i = 0; i < 300; ++i) {
        stream.push_back(uint8_t(i % 200));
        expected.push_back(uint8_t(i % 200));
    }
    // 8191 and 299 are the stored values. The low five bits of 8191 give code 31 << 3 | 4 | 1 =
    // 0xFD and the rest gives 255, the largest length a reference can state. 299 is stored low
    // byte first, as 0x2B, 0x01.
    const uint32_t length = 8195 - 4, distance = 300 - 1;
    stream.insert(stream.end(), {E, uint8_t((length & 31) << 3 | 4 | 1), uint8_t(length >> 5),
                                 uint8_t(distance), uint8_t(distance >> 8)});
    for (int i = 0; i < 8195; ++i)
        expected.push_back(expected[expected.size() - 300]);
    // And a three-byte distance reaching back to the very first byte.
    const uint32_t far = uint32_t(expected.size()) - 1;
    // Code 2 is length 4 with a three-byte distance. Here far is 8494, so the top byte is zero: a
    // short distance may still use the long form.
    stream.insert(stream.end(),
                  {E, uint8_t(2), uint8_t(far), uint8_t(far >> 8), uint8_t(far >> 16)});
    // The vector grows while far stays fixed, so the index runs 0, 1, 2, 3.
    for (int i = 0; i < 4; ++i)
        expected.push_back(expected[expected.size() - far - 1]);
    Unpacked u = unpack(block(E, stream, uint32_t(expected.size())), uint32_t(expected.size()));
    EXPECT_EQ(u.result, DecompressResult::ok);
    EXPECT_EQ(u.bytes, expected);
}

// Each block has one fault that decides the result. The truncated ones expect a single byte, which
// the literal 'a' already supplies, so the cut reference is what gets reported and not a size.
TEST(ArchiveDecompress, DamagedBlocksAreRefused) {
    const uint8_t E = 0x80;
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        uint32_t expected;
        DecompressResult result;
    } cases[] = {
        {"head states another size", block(E, {'a', 'b'}, 3), 2, DecompressResult::size_mismatch},
        {"stream gives too little", block(E, {'a', 'b'}, 3), 3, DecompressResult::size_mismatch},
        {"stream gives too much", block(E, {'a', E, 0, 0}, 4), 4, DecompressResult::size_mismatch},
        {"reference before the start", block(E, {'a', E, 0, 1}, 5), 5,
         DecompressResult::before_start},
        {"reference with nothing written", block(E, {E, 0, 0}, 4), 4,
         DecompressResult::before_start},
        {"ends after the escape", block(E, {'a', E}, 1), 1, DecompressResult::ends_in_reference},
        {"ends before the length byte", block(E, {'a', E, 4}, 1), 1,
         DecompressResult::ends_in_reference},
        {"ends inside the distance", block(E, {'a', E, 2, 0, 0}, 1), 1,
         DecompressResult::ends_in_reference},
        {"distance form 3", block(E, {'a', E, 3, 0, 0, 0}, 1), 1,
         DecompressResult::unknown_distance},
        {"head cut short", {1, 0, 0, 0, 9}, 1, DecompressResult::size_mismatch},
    };
    for (const Case &c : cases) {
        // One byte more than the reader is told about. It must still be 0xEE afterwards, even when
        // a reference asks for more than fits.
        std::vector<uint8_t> out(c.expected + 1, 0xEE);
        EXPECT_EQ(decompress_block(c.bytes.data(), c.bytes.size(), c.expected, out.data()),
                  c.result)
            << c.what;
        EXPECT_EQ(out[c.expected], 0xEE) << c.what << ": wrote past the end";
    }
    // The packed size in the head must be the block's own.
    auto b = block(E, {'a'}, 1);
    // The head still says 10 while the block is now 11 bytes long.
    b.push_back('b');
    uint8_t out;
    EXPECT_EQ(decompress_block(b.data(), b.size(), 1, &out), DecompressResult::size_mismatch);
    EXPECT_FALSE(unpacked_size_possible(10, 5000)); // one stream byte cannot make 5000
    // Thirteen bytes leave four after the head: escape, code, length byte and one distance byte,
    // enough to state 8195. This is a bound on sizes only; such a reference with nothing before it
    // would still be refused when unpacked.
    EXPECT_TRUE(unpacked_size_possible(13, 8195));
}

// Whatever the packer makes, the reader gives back byte for byte.
TEST(ArchiveDecompress, CompressionRoundTrips) {
    // A fixed seed makes the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(9);
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({1, 2, 3});
    inputs.push_back(std::vector<uint8_t>(100000, 7)); // long runs
    // The first 256 bytes are all different, so no reference can cover them. Whichever escape is
    // picked has to appear there as a literal and be doubled.
    std::vector<uint8_t> every_byte;
    for (int r = 0; r < 40; ++r)
        for (int v = 0; v < 256; ++v)
            every_byte.push_back(uint8_t(v)); // no unused escape
    inputs.push_back(every_byte);
    std::vector<uint8_t> text;
    for (int i = 0; i < 20000; ++i)
        text.push_back("the quick brown fox "[random() % 20]);
    inputs.push_back(text);
    // Longer than 65536 so that the repeat appended below lies 70000 back, beyond what a two-byte
    // distance can state.
    std::vector<uint8_t> noise(70000);
    for (uint8_t &b : noise)
        b = uint8_t(random());
    std::vector<uint8_t> far = noise; // a repeat more than 65536 back: three-byte distances
    far.insert(far.end(), noise.begin(), noise.begin() + 5000);
    inputs.push_back(far);
    for (const auto &in : inputs) {
        auto packed = compress_block(in.data(), in.size());
        std::vector<uint8_t> out(in.size());
        ASSERT_EQ(decompress_block(packed.data(), packed.size(), uint32_t(in.size()), out.data()),
                  DecompressResult::ok)
            << in.size();
        EXPECT_EQ(out, in);
    }
    // One literal and 13 references of at most 8195 bytes cover the 100000. At four bytes each,
    // with the head, that is about 62 bytes.
    EXPECT_LT(compress_block(inputs[1].data(), inputs[1].size()).size(), 100u);
    // The 5000 repeated bytes should shrink to a few references. The 1000 bytes of slack pay for
    // the head and for doubled escapes in the noise.
    EXPECT_LT(compress_block(far.data(), far.size()).size(), far.size() - 4000);
}

} // namespace

namespace {

// The reader's first form, one stream byte at a time: the measure of the fast one.
DecompressResult plain_decompress(const uint8_t *block, size_t block_size, uint32_t expected_size,
                                  uint8_t *out) {
    using namespace archive_format;
    // Must come before the head is read, since a shorter block does not hold both sizes and the
    // escape.
    if (block_size < compressed_head_size) return DecompressResult::size_mismatch;
    if (read_u32(block) != expected_size || read_u32(block + 4) != block_size)
        return DecompressResult::size_mismatch;
    const uint8_t escape = block[8];
    const uint8_t *in = block + compressed_head_size;
    const uint8_t *const in_end = block + block_size;
    size_t pos = 0;
    const size_t size = expected_size;
    while (in < in_end) {
        uint8_t b = *in++;
        if (b != escape) {
            if (pos >= size) return DecompressResult::size_mismatch;
            out[pos++] = b;
            continue;
        }
        if (in == in_end) return DecompressResult::ends_in_reference;
        uint8_t c = *in++;
        // Tested before the code is decoded: a doubled escape is a literal, so no reference code
        // may be stored as the escape value itself.
        if (c == escape) {
            if (pos >= size) return DecompressResult::size_mismatch;
            out[pos++] = escape;
            continue;
        }
        // Codes from the escape value upward are stored one higher to keep clear of it. With
        // escape 0x2F, a stored 0x31 means 0x30. Equality was handled above, so c is at least 1
        // here.
        if (c > escape) --c;
        size_t length = c >> 3;
        if (c & 4) {
            if (in == in_end) return DecompressResult::ends_in_reference;
            // The extra byte counts in steps of 32, so the length reaches 31 + 255 * 32 = 8191
            // before the shortest match is added.
            length += size_t(*in++) << 5;
        }
        length += shortest_match;
        size_t distance = 0;
        const int form = c & 3;
        // Refused before the distance bytes are counted, so a form 3 code at the very end reports
        // unknown_distance and not ends_in_reference. The comparison test holds both readers to
        // this order.
        if (form == 3) return DecompressResult::unknown_distance;
        if (in_end - in < form + 1) return DecompressResult::ends_in_reference;
        for (int i = 0; i <= form; ++i)
            distance |= size_t(in[i]) << (8 * i);
        in += form + 1;
        // Distances are stored less one, so zero cannot occur and the copy always reads behind
        // pos.
        distance += 1;
        if (distance > pos) return DecompressResult::before_start;
        // Each write is checked first, so pos never passes size and the subtraction cannot wrap.
        if (length > size - pos) return DecompressResult::size_mismatch;
        // Must go forward one byte at a time: when the distance is shorter than the length, later
        // steps read bytes this loop has just written. Distance 1 repeats the last byte.
        for (size_t i = 0; i < length; ++i, ++pos)
            out[pos] = out[pos - distance];
    }
    return pos == size ? DecompressResult::ok : DecompressResult::size_mismatch;
}

// The reader copies runs of plain bytes whole; on every block, sound or damaged,
// it answers as the byte-at-a-time reader does, and unpacks the same bytes.
TEST(ArchiveDecompress, RunCopyingAgreesWithTheByteAtATimeReader) {
    std::mt19937 random(31);
    std::vector<std::vector<uint8_t>> blocks;
    // Sound blocks from the packer: noise (nearly all plain runs), text, runs.
    for (size_t n : {0u, 1u, 7u, 300u, 5000u, 70000u}) {
        std::vector<uint8_t> noise(n), text(n), runs(n);
        for (size_t i = 0; i < n; ++i) {
            noise[i] = uint8_t(random());
            text[i] = uint8_t("abcab cab "[random() % 10]);
            runs[i] = uint8_t((i / 97) % 3);
        }
        for (const auto *in : {&noise, &text, &runs})
            blocks.push_back(compress_block(in->data(), in->size()));
    }
    // Damaged copies: a byte changed, the stream cut short, the head's sizes wrong.
    const size_t sound = blocks.size();
    for (size_t k = 0; k < sound; ++k) {
        const std::vector<uint8_t> b = blocks[k]; // a copy: the list grows below
        // A block that is only a head has no stream to damage, and the modulo below would divide
        // by zero.
        for (int t = 0; t < 40 && b.size() > 9; ++t) {
            std::vector<uint8_t> d = b;
            d[9 + random() % (d.size() - 9)] = uint8_t(random());
            blocks.push_back(d);
            std::vector<uint8_t> cut(b.begin(), b.begin() + 9 + long(random() % (b.size() - 9)));
            // Restating the packed size gets the cut block past the head check, so the readers
            // meet the missing bytes inside the stream.
            archive_format::write_u32(&cut[4], uint32_t(cut.size()));
            blocks.push_back(cut);
        }
    }
    // Random streams behind an honest head.
    for (int t = 0; t < 2000; ++t) {
        std::vector<uint8_t> stream(random() % 64);
        // Escape 0 is made common because every reference code is then stored shifted by one.
        const uint8_t escape = uint8_t(random() % 4 == 0 ? 0 : random());
        for (uint8_t &b : stream)
            b = random() % 3 == 0 ? escape : uint8_t(random());
        blocks.push_back(block(escape, stream, uint32_t(random() % 200)));
    }
    for (size_t k = 0; k < blocks.size(); ++k) {
        const std::vector<uint8_t> &b = blocks[k];
        SCOPED_TRACE(testing::Message() << "block " << k << " of " << b.size() << " bytes");
        // The size is taken from the block's own head, so the readers go on into the stream
        // instead of stopping at a mismatch.
        const uint32_t expected = b.size() >= 4 ? archive_format::read_u32(b.data()) : 0;
        if (expected > 1u << 20) continue;
        std::vector<uint8_t> fast(expected, 0xEE), plain(expected, 0xEE);
        const DecompressResult a = decompress_block(b.data(), b.size(), expected, fast.data());
        const DecompressResult p = plain_decompress(b.data(), b.size(), expected, plain.data());
        ASSERT_EQ(a, p);
        // A refused block may have been partly written before the fault was found, and how far is
        // not compared.
        if (a == DecompressResult::ok) {
            ASSERT_EQ(fast, plain);
        }
    }
}

} // namespace
