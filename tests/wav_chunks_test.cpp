// A sound file's chunks are read once, by one walker, before anything else looks at
// the file: damaged chunk lengths (the last chunk odd and cut before its pad byte,
// a chunk claiming more than the file holds) never take the walk past the file's
// end, and such a sound loads as -1.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/audio/wav_chunks.h"
#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void put_chunk(Bytes &b, const char *id, const Bytes &body, bool pad = true) {
    b.insert(b.end(), id, id + 4);
    put32(b, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && body.size() % 2) b.push_back(0);
}

// 16-bit mono PCM at `rate`.
Bytes format_body(uint32_t rate = 8000) {
    Bytes f = {1, 0, 1, 0};
    put32(f, rate);
    put32(f, rate * 2);
    f.insert(f.end(), {2, 0, 16, 0});
    return f;
}

// RIFF, its length (left as the chunks give it) and WAVE, then `chunks`.
Bytes riff(const Bytes &chunks) {
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, uint32_t(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// The damaged sound that once took the start-up down: a format chunk and then, last,
// a chunk of odd length whose pad byte the file does not hold; 83 bytes.
Bytes unpadded_last_chunk() {
    Bytes chunks;
    put_chunk(chunks, "fmt ", format_body());
    put_chunk(chunks, "LIST", Bytes(39, 'x'), false);
    return riff(chunks);
}

// The bytes placed so that the first byte after them is in a page that cannot be
// read: any walk past their end stops the test there and then, in every build.
class AtPageEnd {
  public:
    explicit AtPageEnd(const Bytes &bytes) {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        span_ = ((bytes.size() + page_ - 1) / page_ + 1) * page_;
        void *m = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = m == MAP_FAILED ? nullptr : static_cast<uint8_t *>(m);
        if (!base_) return;
        mprotect(base_ + span_ - page_, page_, PROT_NONE);
        data_ = base_ + span_ - page_ - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~AtPageEnd() {
        if (base_) munmap(base_, span_);
    }
    const uint8_t *data() const { return data_; }

  private:
    size_t page_ = 0, span_ = 0;
    uint8_t *base_ = nullptr, *data_ = nullptr;
};

struct ChunkCase {
    const char *name;
    Bytes bytes;
    bool readable;  // every chunk within the file
    double seconds; // from the chunks, -1 when they cannot tell
};

std::vector<ChunkCase> chunk_cases() {
    Bytes data_1s(16000, 0), data_odd(15, 0);
    Bytes plain, extra_first, odd_last, odd_data_last, too_long, no_data, tail;
    put_chunk(plain, "fmt ", format_body());
    put_chunk(plain, "data", data_1s);
    put_chunk(extra_first, "LIST", Bytes(5, 'i'));
    extra_first.insert(extra_first.end(), plain.begin(), plain.end());
    put_chunk(odd_data_last, "fmt ", format_body());
    put_chunk(odd_data_last, "data", data_odd, false);
    put_chunk(too_long, "fmt ", format_body());
    too_long.insert(too_long.end(), {'d', 'a', 't', 'a'});
    put32(too_long, 1000);
    too_long.resize(too_long.size() + 999);
    put_chunk(no_data, "fmt ", format_body());
    tail = plain;
    tail.insert(tail.end(), {'J', 'U', 'N', 'K', 9}); // fewer bytes than a chunk's head
    Bytes not_wave = riff(plain);
    std::memcpy(not_wave.data() + 8, "AVI ", 4);
    return {
        {"plain", riff(plain), true, 1.0},
        {"chunk_before_format", riff(extra_first), true, 1.0},
        {"odd_data_chunk_unpadded_at_end", riff(odd_data_last), true, 15.0 / 16000},
        {"odd_last_chunk_unpadded", unpadded_last_chunk(), true, -1},
        {"data_longer_than_file", riff(too_long), false, -1},
        {"no_data_chunk", riff(no_data), true, -1},
        {"stray_bytes_after_last_chunk", riff(tail), true, 1.0},
        {"not_wave", not_wave, false, -1},
        {"header_only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, true, -1},
        {"cut_in_header", Bytes{'R', 'I', 'F', 'F', 4, 0}, false, -1},
    };
}

} // namespace

TEST(WavChunks, EveryWalkStaysWithinTheFile) {
    ASSERT_EQ(unpadded_last_chunk().size(), 83u);
    for (const ChunkCase &c : chunk_cases()) {
        SCOPED_TRACE(c.name);
        AtPageEnd guarded(c.bytes);
        ASSERT_NE(guarded.data(), nullptr);
        kit::WavChunks chunks;
        EXPECT_EQ(kit::read_wav_chunks(guarded.data(), c.bytes.size(), chunks), c.readable);
        if (c.readable) {
            EXPECT_DOUBLE_EQ(kit::wav_chunks_seconds(chunks), c.seconds);
        }
    }
}

TEST(WavChunks, ADamagedSoundLoadsAsMinusOne) {
    GameFolder folder;
    fresh_game();
    for (const ChunkCase &c : chunk_cases()) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".wav";
        write_bytes(folder.data() / "protect" / name, c.bytes);
        const int handle = load_sound(("プログラム\\protect\\" + name).c_str(), 1, 0);
        // Only a sound with its format and samples loads.
        EXPECT_EQ(handle >= 0, c.readable && c.seconds >= 0) << handle;
    }
}
