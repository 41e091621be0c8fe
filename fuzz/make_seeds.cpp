// Writes the fuzzers' starting corpus, one folder per target under the folder
// given, with the game's own writers where it has them: archives of every version
// and key, compressed blocks, replays, pictures, display settings, and the
// player's files.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "assets/archive_writer.h"
#include "platform/display.h"
#include "platform/headless.h"
#include "platform/replay/replay_format.h"
#include "state/progress_record.h"
#include "state/stage_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Root of the corpus. main sets it before it calls a writer, because each seed and temporary file
// gets its path from it.
std::string seeds;

// An existing file is replaced. One that cannot be opened is passed over silently, so the run goes
// on and main still answers 0.
void write_file(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A file that cannot be opened comes back as no bytes, the same as an empty one, so callers that
// index into the result check its size first.
Bytes read_file(const std::string &path) {
    Bytes bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    // An int, so that EOF stays distinct from a byte of 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
    std::fclose(f);
    return bytes;
}

// Seed `name` of a target.
void seed(const char *target, const std::string &name, const Bytes &bytes) {
    std::string dir = seeds + "/" + target;
    // Makes one level, so the seeds folder itself must exist by now. From the second seed of a
    // target on, the folder is already there and the failing mkdir changes nothing.
    mkdir(dir.c_str(), 0755);
    write_file(dir + "/" + name, bytes);
}

Bytes text(const std::string &s) {
    return {s.begin(), s.end()};
}

// Copies the record's memory as it lies, padding and the machine's byte order included, so Record
// must be a plain struct without pointers.
template <class Record> Bytes record_bytes(const Record &r) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&r);
    return Bytes(p, p + sizeof r);
}

// Appends the low n bytes of v, lowest first: put(b, 22050, 4) gives 22 56 00 00 in hex. n may be
// at most 4, as a shift by 32 bits is undefined for this type.
void put(Bytes &b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

void archive_seeds() {
    // 600 bytes that repeat the same 15 characters 40 times, so the compressor has long matches to
    // find. The remainder stays below 15 and so leaves out the string's closing zero.
    Bytes repeating;
    for (int i = 0; i < 600; ++i)
        repeating.push_back(uint8_t("RIFF WAVE data "[i % 15]));
    std::vector<PackEntry> entries = {
        {"A.BIN", false, text("first member"), 0},
        {"haikei01.png", false, repeating, 0},
        {"sub", true, {}, 0},
        {"sub/深い/bgm.mid", false, text("MThd MTrk MTrk MTrk MTrk"), 0},
        {"empty", true, {}, 0},
    };
    // Runs on through both loops and keeps the names apart: the archives become v0 to v7 (version
    // 2 with the fallback key is v5), then come block8, round9, block10 and so on.
    int n = 0;
    for (uint16_t version : {0, 1, 2, 3}) {
        for (bool fallback : {false, true}) {
            PackOptions options;
            options.version = version;
            options.fallback_key = fallback;
            std::string error;
            seed("archive_open_fuzz", "v" + std::to_string(n++),
                 build_archive(entries, options, error));
        }
    }
    for (const PackEntry &e : entries) {
        if (e.directory) continue;
        // The target takes its first byte as the mode. With 0 the low bit is clear, so it
        // decompresses, and bit 1 is clear too, so the size the block states is used unchanged.
        Bytes block = compress_block(e.bytes.data(), e.bytes.size());
        block.insert(block.begin(), 0); // mode: decompress
        seed("decompress_fuzz", "block" + std::to_string(n++), block);
        Bytes round = e.bytes;
        round.insert(round.begin(), 1); // mode: round trip
        seed("decompress_fuzz", "round" + std::to_string(n++), round);
    }
}

// A short replay with every kind of answer, a start file and checkpoints.
replay::ReplayFile sample_replay() {
    replay::ReplayFile file;
    file.random_state = 0x1234567887654321ull;
    file.start_files.push_back({"プログラム\\save.pack", true, text("fifteen balls")});
    file.start_files.push_back({"プログラム\\su01.pack", false, {}});
    replay::PassWriter writer(file);
    for (int p = 0; p < 130; ++p) {
        replay::PassAnswers pass;
        // Adds an empty answer of one kind to this pass and hands it back to be filled in. Finish
        // with the reference before asking for the same kind again, since another emplace_back may
        // move the elements.
        auto answer = [&](int kind) -> replay::Answer & {
            pass.kinds[kind].emplace_back();
            return pass.kinds[kind].back();
        };
        answer(replay::TIME).value = 1000 + p * 17;
        if (p % 3 == 0) {
            replay::Answer &m = answer(replay::MOUSE);
            m.value = 300 + p;
            m.value2 = 400 - p;
        }
        // The last entry alternates between the passes that have keys: 0 in pass 0, 1 in pass 7, 0
        // in pass 14.
        if (p % 7 == 0) answer(replay::KEYS).list = {44, 1, 28, p % 2};
        if (p == 0) {
            replay::Answer &load = answer(replay::LOAD);
            load.value = 3;
            load.list = {3, 4, 5, 9};
            replay::Answer &read = answer(replay::FILE_READ);
            read.name = "プログラム\\save.pack";
            read.value = 1;
            read.value2 = 412;
            read.hash = 99;
        }
        // One pass in the middle carries the kinds that no other pass has, apart from CLOSED,
        // which comes in the last pass.
        if (p == 60) {
            answer(replay::BOX).hash = 0xABCDEF;
            replay::Answer &held = answer(replay::HELD_KEY);
            held.call = 2;
            held.value = 1;
            answer(replay::BUTTONS).value = 1;
            answer(replay::SOUND).value = 0;
            replay::Answer &write = answer(replay::FILE_WRITE);
            write.name = "プログラム\\su01.pack";
            write.value = 1;
            write.value2 = 1452;
        }
        if (p == 129) answer(replay::CLOSED).value = 1;
        writer.write(pass);
        if (p % replay::CHECKPOINT_PASSES == 0) {
            replay::Checkpoint c;
            c.pass = p;
            c.hash = 0x1111u * uint64_t(p + 1);
            // The parts differ from one another and change as the run goes on: 0, 1, 2... up to
            // pass 59, 0, 2, 4... from pass 60, and 0, 3, 6... from pass 120. Part 0 stays 0.
            for (int i = 0; i < replay::STATE_PARTS; ++i)
                c.parts[i] = uint32_t(i * (p / 60 + 1));
            file.checkpoints.push_back(c);
        }
    }
    // One past the last pass written, which is 129.
    file.end.pass = 130;
    file.end.hash = 77;
    return file;
}

void replay_seeds(const std::string &source) {
    replay::ReplayFile sample = sample_replay();
    seed("replay_file_fuzz", "sample", replay::encode_replay(sample));
    // The bodies behind the compression, for the target that compresses them
    // itself: version 3's pieces (1, two lengths, the pieces, the stretch)...
    Bytes files = replay::files_chunk_body(sample.start_files);
    Bytes start = replay::start_chunk_body(sample.driver, sample.random_state);
    // One stretch that covers the whole recording. It points at the sample's pass bytes instead of
    // holding them, so the sample must live until stretch_body is done.
    replay::Stretch all;
    all.pass_count = sample.pass_count;
    all.pass_bytes = &sample.pass_bytes;
    all.checkpoints = sample.checkpoints;
    all.ended = true;
    all.state = sample.end;
    std::optional<replay::Checkpoint> none;
    Bytes stretch = replay::stretch_body(all, none);
    // Each length has a single byte, so the files and start bodies must stay within 255 bytes: 300
    // would be stored as 44. The stretch needs no length because it runs to the end.
    Bytes pieces = {1, uint8_t(files.size()), uint8_t(start.size())};
    for (const Bytes *b : {&files, &start, &stretch})
        pieces.insert(pieces.end(), b->begin(), b->end());
    seed("replay_body_fuzz", "pieces", pieces);
    // ...and a recorded game of version 2's one body (0, the body).
    Bytes old = read_file(source + "/tests/replays/editor.zrp");
    if (old.size() > 12) {
        // The unpacked size lies in bytes 8 to 11, lowest first, and the compressed body starts at
        // byte 12. The top byte is widened before its shift, since an int would run into its sign
        // bit from 128 up.
        uLongf body_size = old[8] | old[9] << 8 | old[10] << 16 | uLongf(old[11]) << 24;
        Bytes body(body_size);
        if (uncompress(body.data(), &body_size, old.data() + 12, uLong(old.size() - 12)) == Z_OK) {
            body.insert(body.begin(), 0);
            seed("replay_body_fuzz", "whole", body);
        }
    }
    // And the recorded games the tests play.
    for (const char *name : {"editor", "stage50_staff_roll", "first_start"})
        seed("replay_file_fuzz", name, read_file(source + "/tests/replays/" + name + ".zrp"));
}

void png_seeds() {
    const std::string path = seeds + "/picture.tmp.png";
    std::vector<uint32_t> pixels;
    // Every fifth pixel is clear white. For the others the product wraps at 32 bits, so alpha
    // changes along with the colour: 0xFF102030 for i = 1, 0xFE204060 for i = 2.
    for (int i = 0; i < 12 * 9; ++i)
        pixels.push_back(i % 5 ? 0xFF102030u * uint32_t(i) : 0x00FFFFFFu);
    for (bool alpha : {false, true}) {
        if (write_png_file(path.c_str(), 12, 9, pixels.data(), alpha))
            seed("png_fuzz", alpha ? "rgba" : "rgb", read_file(path));
    }
    if (write_png_file(path.c_str(), 1, 1, pixels.data(), false))
        seed("png_fuzz", "one_pixel", read_file(path));
    std::remove(path.c_str());
}

Bytes wav(int channels, int bits, uint32_t rate, uint32_t frames, bool extra_chunk) {
    uint32_t data_bytes = frames * uint32_t(channels * bits / 8);
    Bytes b = text("RIFF");
    // Counts what follows the first 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples, and 12 more for a LIST chunk. 300 mono 16-bit frames give 636 in a
    // file of 644 bytes.
    put(b, 36 + data_bytes + (extra_chunk ? 12 : 0), 4);
    for (char c : std::string("WAVEfmt "))
        b.push_back(uint8_t(c));
    put(b, 16, 4), put(b, 1, 2), put(b, uint32_t(channels), 2), put(b, rate, 4);
    // Bytes per second, then bytes per frame: 44100 and 2 for mono 16-bit at 22050.
    put(b, rate * uint32_t(channels * bits / 8), 4), put(b, uint32_t(channels * bits / 8), 2);
    put(b, uint32_t(bits), 2);
    // Stands between the format and the data, so a reader has to step over it to find the samples.
    if (extra_chunk) {
        for (char c : std::string("LIST"))
            b.push_back(uint8_t(c));
        put(b, 4, 4);
        for (char c : std::string("INFO"))
            b.push_back(uint8_t(c));
    }
    for (char c : std::string("data"))
        b.push_back(uint8_t(c));
    put(b, data_bytes, 4);
    for (uint32_t i = 0; i < data_bytes; ++i)
        b.push_back(uint8_t(i * 37));
    return b;
}

void wav_seeds() {
    seed("wav_fuzz", "mono16", wav(1, 16, 22050, 300, false));
    seed("wav_fuzz", "stereo8", wav(2, 8, 11025, 200, true));
    seed("wav_fuzz", "empty", wav(1, 16, 44100, 0, false));
    // Once a crash at start-up: a format chunk, then a last chunk of odd length
    // whose pad byte the file does not hold (83 bytes).
    Bytes unpadded = wav(1, 16, 8000, 0, false);
    // Cuts off the 8-byte header of the empty data chunk, so the LIST chunk becomes the last one.
    unpadded.resize(36); // RIFF, WAVE and the format chunk
    for (char c : std::string("LIST"))
        unpadded.push_back(uint8_t(c));
    put(unpadded, 39, 4);
    unpadded.resize(unpadded.size() + 39, 'x');
    seed("wav_fuzz", "unpadded_last_chunk", unpadded);
}

// The track lengths are counted by hand and must change with the events: 12 in the first file, 11
// and 24 in the second. There, 0x81 0x00 is a delta time of 128, and the 0x40 0x00 after it has no
// status byte, so it reuses 0x91 and ends the note with velocity 0.
void midi_seeds() {
    // Format 0, one note.
    seed("midi_fuzz", "one_note",
         {'M', 'T', 'h', 'd', 0,  0,    0,    6,  0,  0,    0,    1,  0, 96, 'M',  'T',  'r',
          'k', 0,   0,   0,   12, 0x00, 0x90, 60, 64, 0x60, 0x80, 60, 0, 0,  0xFF, 0x2F, 0});
    // Format 1: a tempo track, and a track with running status, a program change,
    // a long delta time and a system-exclusive message.
    seed("midi_fuzz", "two_tracks",
         {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    1,    0,    2,    0,
          120,  'M',  'T',  'r',  'k',  0,    0,    0,    11,   0x00, 0xFF, 0x51, 0x03,
          0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00, 'M',  'T',  'r',  'k',  0,    0,
          0,    24,   0x00, 0xC1, 0x05, 0x00, 0x91, 0x40, 0x50, 0x81, 0x00, 0x40, 0x00,
          0x00, 0xF0, 0x02, 0x01, 0xF7, 0x10, 0xB1, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00});
}

void display_seeds() {
    const std::string path = seeds + "/display.tmp.conf";
    DisplayChoice choice;
    choice.scale = 2;
    choice.fullscreen = true;
    // The temporary file lies beside the target folders, not in one, so it does not become a seed
    // itself.
    if (write_display_config(path, choice)) seed("display_config_fuzz", "written", read_file(path));
    std::remove(path.c_str());
    seed("display_config_fuzz", "commented",
         text("# ゾルテカ display settings\n# chosen in the settings\n\nfullscreen 0\nscale 6\n"));
}

// Every block code once, and the goal row that ends a stage.
void fill_grid(int32_t *grid, int first_code) {
    for (int i = 0; i < GRID_CELLS; ++i)
        grid[i] = -1;
    // The codes wrap at 58: with first_code 20 the cells hold 20 to 57, then 0 to 19. The grid has
    // to be emptied before this.
    for (int i = 0; i < 58; ++i)
        grid[cell_index(i % GRID_SIZE, i / GRID_SIZE)] = (first_code + i) % 58;
    for (int c = 0; c < GRID_SIZE; ++c)
        grid[cell_index(c, 10)] = 42;
}

void player_file_seeds() {
    EditorStageRecord stage;
    fill_grid(stage.editor_grid, 0);
    stage.valid_marker = 1;
    seed("stage_fuzz", "every_block", record_bytes(stage));
    for (int32_t &cell : stage.editor_grid)
        cell = -1;
    // A single block and no goal row. The marker is still 1 from the seed before, as the record is
    // reused.
    stage.editor_grid[cell_index(9, 9)] = 0;
    seed("stage_fuzz", "one_block", record_bytes(stage));

    UserStageFile user;
    fill_grid(user.grid, 20);
    user.speed = 3;
    user.half_width = 60;
    seed("user_stage_fuzz", "every_block", record_bytes(user));
    // The grid stays as filled above, and just the two settings change.
    user.speed = 7;
    user.half_width = 190;
    seed("user_stage_fuzz", "fastest_widest", record_bytes(user));

    // Starts from zeros, so the fields not set here are written as 0.
    ProgressRecord progress{};
    progress.ball_stock = 15;
    progress.reserved = 1;
    progress.unlocked[0] = 1;
    seed("save_fuzz", "fresh", record_bytes(progress));
    progress.ball_stock = 1;
    progress.overall_best = 123456;
    for (int i = 0; i < 50; ++i) {
        progress.high_scores[i] = i * 1000;
        progress.unlocked[i] = 1;
    }
    seed("save_fuzz", "everything_open", record_bytes(progress));
}

} // namespace

// make_seeds SEEDS_FOLDER SOURCE_FOLDER
int main(int argc, char **argv) {
    if (argc != 3) return 2;
    seeds = argv[1];
    // Must come before the writers, which make just the folders below this one.
    mkdir(seeds.c_str(), 0755);
    archive_seeds();
    replay_seeds(argv[2]);
    png_seeds();
    wav_seeds();
    midi_seeds();
    display_seeds();
    player_file_seeds();
    return 0;
}
