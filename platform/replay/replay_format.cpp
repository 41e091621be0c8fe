// Encoding and decoding of replay files (layout in README.md).
#include "platform/replay/replay_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>

#include "platform/replay/replay_bytes.h"
#include "platform/safe_write.h"

namespace replay {

namespace {

// A pass's calls of one kind never come near this; a damaged pass numbering more
// is refused before the numbers are added up.
constexpr int max_calls_per_pass = 1 << 24;

// Signed overflow is undefined, so the sum is taken on unsigned values, which wrap: INT64_MAX plus
// 1 gives INT64_MIN.
int64_t wrapping_add(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) + uint64_t(b));
}

} // namespace

// The output grows step by step instead of being allocated at body_size, so a size claimed far
// above what the stream holds costs little memory. After a failure, body may hold part of the
// output.
bool inflate_body(const uint8_t *packed, size_t packed_size, size_t body_size,
                  std::vector<uint8_t> &body) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef *>(packed);
    z.avail_in = uInt(packed_size);
    bool ok = true;
    int result = Z_OK;
    try {
        body.clear();
        size_t step = 64 * 1024;
        while (result == Z_OK) {
            size_t have = body.size();
            // Room for one byte too many lets an overlong stream show itself: with body_size 100,
            // a 101st byte ends the loop below.
            size_t want = std::min(body_size + 1 - have, step);
            if (want == 0) break;
            body.resize(have + want);
            z.next_out = body.data() + have;
            z.avail_out = uInt(want);
            result = inflate(&z, Z_NO_FLUSH);
            // avail_out is the room zlib left unused; cutting it off makes size() the count of
            // bytes really inflated.
            body.resize(have + (want - z.avail_out));
            if (body.size() > body_size) break;
            step = std::min(step * 2, size_t(16) << 20);
        }
    } catch (const std::bad_alloc &) {
        // Caught here so that inflateEnd below still frees zlib's state.
        ok = false;
    }
    inflateEnd(&z);
    // A stream cut short never gets to Z_STREAM_END: inflate can make no more progress and returns
    // an error, which ends the loop.
    return ok && result == Z_STREAM_END && body.size() == body_size;
}

// An empty result means failure, since even an empty body packs to a few bytes of zlib header and
// checksum.
std::vector<uint8_t> deflate_body(const std::vector<uint8_t> &body, int level) {
    // The worst-case size, so compress2 has room whatever the body holds; packed_size goes in as
    // the capacity and comes back as the length used.
    uLongf packed_size = compressBound(uLong(body.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, body.data(), uLong(body.size()), level) != Z_OK)
        return {};
    packed.resize(packed_size);
    return packed;
}

void write_start_files(Out &out, const std::vector<StartFile> &files) {
    out.varint(files.size());
    for (const StartFile &f : files) {
        out.string(f.name);
        out.byte(f.present ? 1 : 0);
        out.varint(f.bytes.size());
        out.b.insert(out.b.end(), f.bytes.begin(), f.bytes.end());
    }
}

void read_start_files(In &in, std::vector<StartFile> &files) {
    size_t count = in.count();
    for (size_t i = 0; i < count && !in.bad; ++i) {
        StartFile f;
        f.name = in.string();
        f.present = in.byte() != 0;
        size_t n = in.count();
        // Checked before n is used, because the bytes are copied straight out of the buffer.
        if (in.bad) break;
        f.bytes.assign(in.p + in.pos, in.p + in.pos + n);
        in.pos += n;
        files.push_back(std::move(f));
    }
}

// A pass is its mask, then for each kind present a count and the answers. PassReader::read must
// take the same fields in the same order. The mouse and time values carry over from pass to pass,
// so one writer has to write the whole run.
void PassWriter::write(const PassAnswers &pass) {
    Out out{file_.pass_bytes};
    uint64_t mask = 0;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (!pass.kinds[k].empty()) mask |= uint64_t(1) << k;
    // Bit k stands for kind k: a pass with only KEYS and TIME has mask 5, and kinds without
    // answers take no further bytes.
    out.varint(mask);
    for (int k = 0; k < KIND_COUNT; ++k) {
        const std::vector<Answer> &answers = pass.kinds[k];
        if (answers.empty()) continue;
        out.varint(answers.size());
        int previous_call = -1;
        for (const Answer &a : answers) {
            // Only the calls skipped since the last answer are stored: calls 0, 1, 4 become 0, 0,
            // 2. The calls must rise strictly, as a repeated one would give -1 and wrap to a huge
            // number.
            out.varint(uint64_t(a.call - previous_call - 1));
            previous_call = a.call;
            switch (k) {
            case KEYS:
                out.varint(a.list.size() / 2);
                for (size_t i = 0; i + 1 < a.list.size(); i += 2) {
                    out.byte(uint8_t(a.list[i]));
                    out.byte(uint8_t(a.list[i + 1]));
                }
                break;
            case MOUSE:
                // Differences run from the last position written, in whatever pass that was: x
                // going from 300 to 303 writes 3.
                out.zigzag(a.value - mouse_x_);
                out.zigzag(a.value2 - mouse_y_);
                mouse_x_ = a.value;
                mouse_y_ = a.value2;
                break;
            case TIME:
                out.zigzag(a.value - time_);
                time_ = a.value;
                break;
            case BOX:
                out.u64(a.hash);
                break;
            case CHOICE:
                out.u64(a.hash);
                out.zigzag(a.value);
                break;
            case LOAD: {
                out.zigzag(a.value);
                out.varint(a.list.size());
                int64_t previous = -1;
                for (int32_t h : a.list) {
                    // Handles in a row cost a zero each: 7, 8, 9 become 7, 0, 0. Zigzag is needed
                    // because a handle may also be lower than the one before.
                    out.zigzag(h - previous - 1);
                    previous = h;
                }
                break;
            }
            case FILE_READ:
            case FILE_WRITE:
                out.string(a.name);
                out.zigzag(a.value);
                out.varint(uint64_t(a.value2));
                out.u64(a.hash);
                break;
            default: // HELD_KEY, BUTTONS, SOUND, CLOSED
                out.zigzag(a.value);
                break;
            }
        }
    }
    ++file_.pass_count;
}

// Both the end and damage give false with an empty pass; damaged() tells them apart. Damage is
// final, since the running mouse and time values may have moved partway through the failed pass.
bool PassReader::read(PassAnswers &pass) {
    pass.clear();
    if (damaged_ || passes_read_ >= file_.pass_count) return false;
    In in{file_.pass_bytes.data(), file_.pass_bytes.size(), pos_};
    uint64_t mask = in.varint();
    // A bit at or above KIND_COUNT names a kind whose layout is unknown here, so nothing after it
    // could be read.
    if (mask >> KIND_COUNT) in.bad = true;
    for (int k = 0; k < KIND_COUNT && !in.bad; ++k) {
        if (!(mask & (uint64_t(1) << k))) continue;
        size_t n = in.count();
        int previous_call = -1;
        for (size_t i = 0; i < n && !in.bad; ++i) {
            Answer a;
            // Calls are numbered within one pass: far below what an int holds.
            uint64_t skipped = in.varint();
            if (skipped > uint64_t(max_calls_per_pass - 1 - previous_call)) {
                in.bad = true;
                break;
            }
            // Undoes the writer's gap: after call 1, a gap of 2 gives call 4.
            a.call = previous_call + 1 + int(skipped);
            previous_call = a.call;
            switch (k) {
            case KEYS: {
                size_t pairs = in.count(2);
                for (size_t j = 0; j < pairs; ++j) {
                    a.list.push_back(in.byte());
                    a.list.push_back(in.byte());
                }
                break;
            }
            case MOUSE: // differences add up modulo 2^64, as any sum of damaged ones may
                mouse_x_ = wrapping_add(mouse_x_, in.zigzag());
                mouse_y_ = wrapping_add(mouse_y_, in.zigzag());
                a.value = mouse_x_;
                a.value2 = mouse_y_;
                break;
            case TIME:
                time_ = wrapping_add(time_, in.zigzag());
                a.value = time_;
                break;
            case BOX:
                a.hash = in.u64();
                break;
            case CHOICE:
                a.hash = in.u64();
                a.value = in.zigzag();
                break;
            case LOAD: {
                a.value = in.zigzag();
                size_t handles = in.count();
                int64_t previous = -1;
                for (size_t j = 0; j < handles && !in.bad; ++j) {
                    int64_t step = in.zigzag();
                    // Two int32 handles differ by at most 2^32 - 1, and the writer takes off one
                    // more, so no real step lies outside these bounds.
                    if (step < -(int64_t(1) << 32) || step > (int64_t(1) << 32)) in.bad = true;
                    previous = previous + 1 + step; // stays far inside int64 for any pass
                    a.list.push_back(int32_t(previous));
                }
                break;
            }
            case FILE_READ:
            case FILE_WRITE:
                a.name = in.string();
                a.value = in.zigzag();
                a.value2 = int64_t(in.varint());
                a.hash = in.u64();
                break;
            default:
                a.value = in.zigzag();
                break;
            }
            pass.kinds[k].push_back(std::move(a));
        }
    }
    if (in.bad) {
        damaged_ = true;
        pass.clear();
        return false;
    }
    // Moved on only after a whole pass has been read, so the next call starts at a pass's first
    // byte.
    pos_ = in.pos;
    ++passes_read_;
    return true;
}

// Writes the recording as three pieces: the start files, the start state, and one ended stretch
// holding all the passes. If a piece fails the result is empty, which write_replay_file takes as
// failure.
std::vector<uint8_t> encode_replay(const ReplayFile &file) {
    std::vector<uint8_t> bytes = replay_file_header();
    Stretch all;
    all.pass_count = file.pass_count;
    all.pass_bytes = &file.pass_bytes;
    all.checkpoints = file.checkpoints;
    all.ended = true;
    all.state = file.end;
    // No checkpoint comes before the only stretch; stretch_body moves this on, and the new value
    // is not needed.
    std::optional<Checkpoint> none;
    if (!append_chunk(bytes, files_chunk_body(file.start_files)) ||
        !append_chunk(bytes, start_chunk_body(file.driver, file.random_state)) ||
        !append_chunk(bytes, stretch_body(all, none)))
        return {};
    return bytes;
}

namespace {
bool decode_checked(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error);
}

// The file is reset first because decoding appends to its lists. Use it only when the answer is
// true: a failure may leave it partly filled.
bool decode_replay(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error) {
    file = ReplayFile{};
    try {
        return decode_checked(bytes, file, error);
    } catch (const std::bad_alloc &) {
        file = ReplayFile{};
        error = "replay too large for the memory left";
        return false;
    }
}

namespace {

bool decode_checked(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
        error = "not a replay file";
        return false;
    }
    // Low byte first, as is the body size at bytes 8 to 11 in versions 1 and 2; their compressed
    // body starts at byte 12.
    int version = bytes[4] | bytes[5] << 8;
    if (version < OLDEST_READABLE_VERSION || version > VERSION) {
        error = "replay version " + std::to_string(version) + ", this build reads versions " +
                std::to_string(OLDEST_READABLE_VERSION) + " to " + std::to_string(VERSION);
        return false;
    }
    if (version >= 3) return decode_chunks(bytes, file, error);
    uint32_t body_size = 0;
    for (int i = 0; i < 4; ++i)
        body_size |= uint32_t(bytes[8 + i]) << (8 * i);
    // A body larger than deflate's best ratio could have made of the bytes there
    // is damage, not a replay; so is one larger than any game we record.
    size_t packed = bytes.size() - 12;
    // For example, 100 packed bytes allow a body of at most 103,264.
    if (body_size > max_body_bytes || body_size > packed * deflate_best_ratio + 64) {
        error = "damaged replay (body size)";
        return false;
    }
    std::vector<uint8_t> body;
    if (!inflate_body(bytes.data() + 12, packed, body_size, body)) {
        error = "damaged replay (compressed data)";
        return false;
    }
    In in{body.data(), body.size()};
    file.driver = int(in.varint());
    file.random_state = in.u64();
    read_start_files(in, file.start_files);
    // Every pass is at least one byte, and checkpoints come in order, each after
    // the one before, none after the end and none past an int: counts are checked
    // before they are added up.
    uint64_t pass_count = in.varint();
    size_t n = in.count();
    if (!in.bad && pass_count > n) in.bad = true;
    if (!in.bad) {
        file.pass_count = int(pass_count); // at most the body's size
        // The passes are copied undecoded; damage inside them shows only when a PassReader gets
        // there.
        file.pass_bytes.assign(body.begin() + long(in.pos), body.begin() + long(in.pos + n));
        in.pos += n;
    }
    size_t checkpoints = in.count(9);
    int pass = 0;
    for (size_t i = 0; i < checkpoints && !in.bad; ++i) {
        Checkpoint c;
        uint64_t since = in.varint();
        // Checkpoints are stored as distances: 60, 60 means passes 60 and 120. Comparing with what
        // is left below INT32_MAX keeps the sum from overflowing.
        if (since == 0 || since > uint64_t(INT32_MAX - pass)) {
            in.bad = true;
            break;
        }
        pass += int(since);
        c.pass = pass;
        c.hash = in.u64();
        // Each checkpoint's parts are read with the one before at hand, the first with none.
        read_checkpoint_parts(in, c, file.checkpoints.empty() ? nullptr : &file.checkpoints.back());
        file.checkpoints.push_back(c);
    }
    uint64_t end_pass = in.varint();
    // The end may fall on the last checkpoint's pass, but not before it.
    if (end_pass > uint64_t(INT32_MAX) || end_pass < uint64_t(pass)) in.bad = true;
    file.end.pass = int(end_pass);
    file.end.hash = in.u64();
    read_checkpoint_parts(in, file.end, nullptr);
    // Bytes left over count as damage too: the fields must use up the body exactly.
    if (in.bad || in.pos != body.size()) {
        error = "damaged replay (contents)";
        return false;
    }
    return true;
}

} // namespace

// Everything is encoded in memory first, so a failure there leaves the file at path untouched.
bool write_replay_file(const std::string &path, const ReplayFile &file, bool durable) {
    std::vector<uint8_t> bytes;
    try {
        bytes = encode_replay(file);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return !bytes.empty() && write_file_safely(path, bytes.data(), bytes.size(), durable);
}

bool read_replay_file(const std::string &path, ReplayFile &file, std::string &error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(path, max_file_bytes, bytes, why)) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    return decode_replay(bytes, file, error);
}

// These hashes are stored in replays, so a change here would stop old recordings from matching.
// Empty data gives the starting value.
uint64_t content_hash(const void *data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

} // namespace replay
