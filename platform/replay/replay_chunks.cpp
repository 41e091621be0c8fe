// Version 3 of the replay file, piece by piece (layout in README.md): the player's
// files, the start, then stretches of passes appended as the game goes. A piece
// cut short at the end of the file is the one being written when the recording
// stopped; everything before it still plays.
#include <cstring>
#include <optional>

#include "platform/replay/replay_bytes.h"
#include "platform/replay/replay_format.h"

namespace replay {

namespace {

constexpr size_t chunk_header_bytes = 8;

uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void read_stretch(In &in, ReplayFile &file, std::optional<Checkpoint> &last, bool &ended,
                  Checkpoint &state) {
    // Every pass is at least one byte; checkpoints come in order, each after the
    // one before; counts are checked before they are added up.
    uint64_t passes = in.varint();
    size_t n = in.count();
    if (passes > n || passes > uint64_t(INT32_MAX - file.pass_count)) in.bad = true;
    if (in.bad) return;
    file.pass_count += int(passes);
    file.pass_bytes.insert(file.pass_bytes.end(), in.p + in.pos, in.p + in.pos + n);
    in.pos += n;
    size_t checkpoints = in.count(9);
    for (size_t i = 0; i < checkpoints && !in.bad; ++i) {
        int before = last ? last->pass : 0;
        uint64_t since = in.varint();
        if (since == 0 || since > uint64_t(INT32_MAX - before)) {
            in.bad = true;
            return;
        }
        Checkpoint c;
        c.pass = before + int(since);
        c.hash = in.u64();
        read_checkpoint_parts(in, c, last ? &*last : nullptr);
        file.checkpoints.push_back(c);
        last = c;
    }
    uint8_t how = in.byte();
    uint64_t pass = in.varint();
    if (how > 1 || pass >= uint64_t(INT32_MAX) || (last && pass < uint64_t(last->pass)))
        in.bad = true;
    // A stretch the game goes on from ends at its last pass.
    if (how == 0 && int64_t(pass) != int64_t(file.pass_count) - 1) in.bad = true;
    ended = how == 1;
    state.pass = int(pass);
    state.hash = in.u64();
    read_checkpoint_parts(in, state, nullptr);
}

} // namespace

std::vector<uint8_t> replay_file_header() {
    std::vector<uint8_t> bytes(12, 0);
    std::memcpy(bytes.data(), MAGIC, 4);
    bytes[4] = uint8_t(VERSION);
    bytes[5] = uint8_t(VERSION >> 8);
    return bytes;
}

bool append_chunk(std::vector<uint8_t> &out, const std::vector<uint8_t> &body, int level) {
    std::vector<uint8_t> packed = deflate_body(body, level);
    if (packed.empty()) return false;
    Out o{out};
    o.u32(uint32_t(packed.size()));
    o.u32(uint32_t(body.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return true;
}

std::vector<uint8_t> files_chunk_body(const std::vector<StartFile> &files) {
    std::vector<uint8_t> body;
    Out out{body};
    write_start_files(out, files);
    return body;
}

std::vector<uint8_t> start_chunk_body(int driver, uint64_t random_state) {
    std::vector<uint8_t> body;
    Out out{body};
    out.varint(uint64_t(driver));
    out.u64(random_state);
    return body;
}

std::vector<uint8_t> stretch_body(const Stretch &stretch, std::optional<Checkpoint> &last) {
    std::vector<uint8_t> body;
    Out out{body};
    static const std::vector<uint8_t> no_passes;
    const std::vector<uint8_t> &passes = stretch.pass_bytes ? *stretch.pass_bytes : no_passes;
    out.varint(uint64_t(stretch.pass_count));
    out.varint(passes.size());
    body.insert(body.end(), passes.begin(), passes.end());
    out.varint(stretch.checkpoints.size());
    for (const Checkpoint &c : stretch.checkpoints) {
        out.varint(uint64_t(c.pass - (last ? last->pass : 0)));
        out.u64(c.hash);
        write_checkpoint_parts(out, c, last ? &*last : nullptr);
        last = c;
    }
    out.byte(stretch.ended ? 1 : 0);
    out.varint(uint64_t(stretch.state.pass));
    out.u64(stretch.state.hash);
    write_checkpoint_parts(out, stretch.state, nullptr);
    return body;
}

bool decode_chunks(const std::vector<uint8_t> &bytes, ReplayFile &file, std::string &error) {
    size_t pos = 12, bodies = 0;
    int pieces = 0;
    bool ended = false;
    std::optional<Checkpoint> last;
    Checkpoint state;
    while (pos < bytes.size()) {
        if (ended) {
            error = "damaged replay (bytes after its end)";
            return false;
        }
        size_t left = bytes.size() - pos;
        if (left < chunk_header_bytes) break; // cut while its header was written
        size_t packed = le32(&bytes[pos]), body_size = le32(&bytes[pos + 4]);
        if (packed > left - chunk_header_bytes) break; // cut while it was written
        // A body larger than deflate's best ratio could have made of its bytes is
        // damage, not a replay; so is one larger than any game we record.
        if (body_size > max_body_bytes - bodies || body_size > packed * deflate_best_ratio + 64) {
            error = "damaged replay (body size)";
            return false;
        }
        bodies += body_size;
        std::vector<uint8_t> body;
        if (!inflate_body(&bytes[pos + chunk_header_bytes], packed, body_size, body)) {
            error = "damaged replay (compressed data)";
            return false;
        }
        pos += chunk_header_bytes + packed;
        In in{body.data(), body.size()};
        if (pieces == 0) {
            read_start_files(in, file.start_files);
        } else if (pieces == 1) {
            file.driver = int(in.varint());
            file.random_state = in.u64();
        } else {
            read_stretch(in, file, last, ended, state);
        }
        if (in.bad || in.pos != body.size()) {
            error = "damaged replay (contents)";
            return false;
        }
        ++pieces;
    }
    if (pieces < 3) {
        error = "the replay holds no game (it stopped before its first passes were written)";
        return false;
    }
    file.end = state;
    if (ended) return true;
    // Cut: the game is told to end from outside in the next pass, and ends there
    // as it stood.
    PassAnswers closing;
    Answer told;
    told.value = ENDED_FROM_OUTSIDE;
    closing.kinds[CLOSED].push_back(told);
    PassWriter(file).write(closing);
    file.end.pass = state.pass + 1;
    file.cut = true;
    return true;
}

} // namespace replay
