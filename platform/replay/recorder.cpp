// Recording: a wrapping of the chosen backends that hands the game every answer
// unchanged and writes down those it could not have guessed (replay_session.h).
//
// The file is written in pieces (replay_format.h, version 3): the player's
// starting files once, when the game starts, then every couple of seconds the
// passes since the last piece, appended; the last piece when the game ends. A
// piece costs what its passes cost, whatever the size of the player's files, and
// a game killed leaves every piece written before.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/replay/replay_session.h"
#include "platform/safe_write.h"

using namespace replay;

namespace kit {

namespace {

// Room the passes need beside the starting files: a long game's passes and
// checkpoints take far less.
constexpr size_t room_for_passes = size_t(2) << 20;

struct Recorder {
    bool on = false;
    std::string path;
    int fd = -1;
    bool stopped = false;      // the file cannot take more: nothing more is written
    std::vector<uint8_t> head; // the header and the starting files, written at the start
    size_t written = 0, bodies = 0;
    ReplayFile pending; // the passes and checkpoints not written yet
    std::unique_ptr<PassWriter> writer;
    std::optional<Checkpoint> last_checkpoint; // the last one written
    PassAnswers pass;
    ReplayCalls calls;
    ReplayGuesses guess;
    int pass_no = 0; // 0 during start-up
    std::chrono::steady_clock::time_point last_write;
};

Recorder rec;
int flush_interval_ms = 2000;
std::string refusal;

// This call's answer, written down when it differs from the guess (or always,
// for the kinds a playback must be told about).
void note(Kind kind, Answer *answer) {
    int call = rec.calls.next(kind);
    if (!answer) return;
    answer->call = call;
    rec.pass.kinds[kind].push_back(std::move(*answer));
}

void stop_writing(const char *why) {
    if (rec.stopped) return;
    rec.stopped = true;
    std::fprintf(stderr, "zoruteka: the replay %s %s; it plays to here\n", rec.path.c_str(), why);
}

bool write_all(const std::vector<uint8_t> &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(rec.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    rec.written += bytes.size();
    return true;
}

// Appends one piece; past the reader's limits or on a failed write the
// recording stops where it stands (a cut replay plays to its last whole piece).
void append(const std::vector<uint8_t> &body, int level = 6) {
    if (rec.fd < 0 || rec.stopped) return;
    std::vector<uint8_t> chunk;
    if (!append_chunk(chunk, body, level)) {
        stop_writing("could not be compressed further");
        return;
    }
    if (rec.written + chunk.size() > max_file_bytes || rec.bodies + body.size() > max_body_bytes) {
        stop_writing("is as large as a replay may be");
        return;
    }
    if (!write_all(chunk)) {
        stop_writing(
            ("could not be written further (" + std::string(std::strerror(errno)) + ")").c_str());
        return;
    }
    rec.bodies += body.size();
}

// The passes since the last piece, and where they leave the game.
void write_stretch(bool ended, const Checkpoint &state) {
    Stretch s;
    s.pass_count = rec.pending.pass_count;
    s.pass_bytes = &rec.pending.pass_bytes;
    s.checkpoints = rec.pending.checkpoints;
    s.ended = ended;
    s.state = state;
    append(stretch_body(s, rec.last_checkpoint));
    rec.pending.pass_count = 0;
    rec.pending.pass_bytes.clear();
    rec.pending.checkpoints.clear();
    rec.last_write = std::chrono::steady_clock::now();
}

// Between passes: the pass that ended is written down, and every so often
// the passes so far go to the file.
void begin_pass() {
    rec.writer->write(rec.pass);
    rec.pass.clear();
    if (replay_checkpoint_due(rec.pass_no)) {
        rec.pending.checkpoints.push_back(replay_state_now(rec.pass_no));
        replay_observe_checkpoint(rec.pass_no, false);
    }
    auto since = std::chrono::steady_clock::now() - rec.last_write;
    if (since >= std::chrono::milliseconds(flush_interval_ms))
        write_stretch(false, replay_state_now(rec.pass_no));
    ++rec.pass_no;
    rec.calls.reset();
}

// The file, created only once the game runs: a game that does not start leaves
// whatever was there. Never through a link, never into anything but a regular file.
bool create_file() {
    rec.fd = ::open(rec.path.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat st {};
    if (rec.fd >= 0 && (fstat(rec.fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(rec.fd);
        rec.fd = -1;
        errno = EISDIR;
    }
    if (rec.fd < 0 || !write_all(rec.head)) {
        std::fprintf(stderr, "zoruteka: cannot write the replay %s: %s\n", rec.path.c_str(),
                     std::strerror(errno));
        if (rec.fd >= 0) ::close(rec.fd);
        rec.fd = -1;
        return false;
    }
    rec.head.clear();
    rec.head.shrink_to_fit();
    return true;
}

void finish() {
    rec.writer->write(rec.pass);
    rec.pass.clear();
    Checkpoint end = replay_state_now(rec.pass_no);
    replay_observe_checkpoint(end.pass, true);
    write_stretch(true, end);
    if (rec.fd >= 0) {
        if (fsync(rec.fd) != 0 && !rec.stopped)
            std::fprintf(stderr, "zoruteka: the replay %s could not be written: %s\n",
                         rec.path.c_str(), std::strerror(errno));
        ::close(rec.fd);
    }
    rec = Recorder{};
    choose_backends();
}

// ---- The wrapping backends: each asks the one it wraps and writes down ----

struct RecordingLife : LifeBackend {
    LifeBackend *inner = nullptr;
    bool headless = false;
    int start() override {
        if (int r = inner->start(); r != 0) return r; // another copy runs: FILE untouched
        if (create_file()) return 0;
        inner->end();
        return -1;
    }
    void started() override {
        inner->started();
        append(start_chunk_body(headless ? DRIVER_HEADLESS : DRIVER_SDL, get_random_state()));
        rec.last_write = std::chrono::steady_clock::now();
    }
    void ending() override {
        finish();
        inner->ending();
    }
    void end() override { inner->end(); }
    int process_messages() override {
        int real = inner->process_messages();
        begin_pass();
        Answer a;
        a.value = real;
        note(CLOSED, real != 0 ? &a : nullptr);
        return real;
    }
    void pass_ends() override { inner->pass_ends(); }
    std::string lock_path() override { return inner->lock_path(); }
    void release_lock() override { inner->release_lock(); }
};

// An answer of one value (and a tile sheet's handles).
Answer answer_of(int64_t real, const ImageHandle *handles = nullptr, int pieces = 0) {
    Answer a;
    a.value = real;
    for (int i = 0; handles && i < pieces; ++i)
        a.list.push_back(handles[i]);
    return a;
}

struct RecordingVideo : VideoWrapper {
    ImageHandle load_image(const char *path) override {
        Answer a = answer_of(inner->load_image(path));
        note(LOAD, &a);
        return ImageHandle(a.value);
    }
    int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) override {
        int real = inner->load_tile_sheet(path, pieces, columns, rows, w, h, handles);
        Answer a = answer_of(real, handles, pieces);
        note(LOAD, &a);
        return real;
    }
};

struct RecordingAudio : AudioWrapper {
    SoundHandle load_sound(const char *path, int voices) override {
        Answer a = answer_of(inner->load_sound(path, voices));
        note(LOAD, &a);
        return SoundHandle(a.value);
    }
    int sound_playing(SoundHandle sound) override {
        int real = inner->sound_playing(sound);
        Answer a = answer_of(real);
        note(SOUND, real != rec.guess.sound(sound) ? &a : nullptr);
        rec.guess.sounds[sound] = real;
        return real;
    }
    MusicHandle load_music(const char *path) override {
        Answer a = answer_of(inner->load_music(path));
        note(LOAD, &a);
        return MusicHandle(a.value);
    }
};

struct RecordingInput : InputBackend {
    InputBackend *inner = nullptr;
    void key_states(uint8_t keys[256]) override {
        inner->key_states(keys);
        Answer a;
        for (int k = 0; k < 256; ++k)
            if (keys[k] != rec.guess.keys[k]) {
                a.list.push_back(k);
                a.list.push_back(keys[k]);
                rec.guess.keys[k] = keys[k];
            }
        note(KEYS, a.list.empty() ? nullptr : &a);
    }
    int key_down(int scan_code) override {
        int real = inner->key_down(scan_code);
        Answer a = answer_of(real);
        note(HELD_KEY, real != rec.guess.held_key(scan_code) ? &a : nullptr);
        return real;
    }
    void mouse_position(int &x, int &y) override {
        inner->mouse_position(x, y);
        Answer a;
        a.value = x;
        a.value2 = y;
        note(MOUSE, x != rec.guess.mouse_x || y != rec.guess.mouse_y ? &a : nullptr);
        rec.guess.mouse_x = x;
        rec.guess.mouse_y = y;
    }
    int mouse_buttons() override {
        int real = inner->mouse_buttons();
        Answer a = answer_of(real);
        note(BUTTONS, real != rec.guess.buttons ? &a : nullptr);
        rec.guess.buttons = real;
        return real;
    }
    void show_cursor(bool visible) override { inner->show_cursor(visible); }
    void close() override { inner->close(); }
};

struct RecordingClock : ClockBackend {
    ClockBackend *inner = nullptr;
    void start() override { inner->start(); } // the random start: RecordingLife::started
    uint32_t now_ms() override {
        uint32_t real = inner->now_ms();
        Answer a = answer_of(real);
        note(TIME, real != rec.guess.time ? &a : nullptr);
        rec.guess.time = real;
        return real;
    }
    // get_random: the generator alone, whose start the replay holds (never values a
    // test queued in the wrapped clock).
    void pass_ends() override { inner->pass_ends(); }
};

struct RecordingBoxes : BoxBackend {
    BoxBackend *inner = nullptr;
    void show(const char *text, const char *caption, int icon) override {
        Answer a;
        a.hash = replay_box_hash(caption, text);
        note(BOX, &a);
        inner->show(text, caption, icon);
    }
    int choose(const char *text, const char *caption, const char *const *choices, int count,
               int default_choice) override {
        int answer = inner->choose(text, caption, choices, count, default_choice);
        Answer a = answer_of(answer);
        a.hash = replay_box_hash(caption, text);
        note(CHOICE, &a);
        return answer;
    }
};

bool reading_mode(const char *mode) {
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

// A file opened for reading: its name, whether it was there, its size and hash.
Answer file_read(const char *game_path, FILE *file) {
    Answer a;
    a.name = game_path;
    if (!file) return a;
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::rewind(file);
    a.value = 1;
    a.value2 = int64_t(bytes.size());
    a.hash = content_hash(bytes.data(), bytes.size());
    return a;
}

struct RecordingFiles : FileBackend {
    FileBackend *inner = nullptr;
    FILE *open(const char *game_path, const char *mode) override {
        FILE *file = inner->open(game_path, mode);
        if (reading_mode(mode)) {
            Answer a = file_read(game_path, file);
            note(FILE_READ, &a);
        }
        return file;
    }
    bool write(const char *game_path, const void *data, size_t size) override {
        bool ok = inner->write(game_path, data, size);
        Answer a;
        a.name = game_path;
        a.value = ok ? 1 : 0;
        a.value2 = int64_t(size);
        a.hash = content_hash(data, size);
        note(FILE_WRITE, &a);
        return ok;
    }
    bool exists(const char *game_path) override { return inner->exists(game_path); }
    bool move_aside(const char *game_path, const char *copy_path) override {
        return inner->move_aside(game_path, copy_path);
    }
};

RecordingLife life;
RecordingVideo video;
RecordingAudio audio;
RecordingInput input;
RecordingClock clock_backend;
RecordingBoxes boxes;
RecordingFiles files;

// ---- Where a recording may go, and what it can carry ----

bool inside(const std::filesystem::path &folder, const std::filesystem::path &file) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *d != *f) return false;
    return true;
}

std::string lower_ascii(std::string s) {
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

bool is_replay(const std::filesystem::path &file) {
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char magic[4] = {};
    bool yes = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, MAGIC, 4) == 0;
    std::fclose(f);
    return yes;
}

// A recording never lands on the game's own files: the save file, the user stage,
// the stage files and the archives all live in the data folder, and an archive is
// known by its extension wherever it is; nor on the game's executable or anything
// beside it or in the game folder that is not a replay already. Nor on anything
// but a regular file, nor in a folder it cannot write.
bool target_allowed(const char *path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    fs::path data = fs::weakly_canonical(fs::absolute("プログラム", ec), ec);
    std::string name = lower_ascii(target.filename().string());
    bool archive = name.size() >= 5 && name.compare(name.size() - 5, 5, ".pack") == 0;
    if (archive || (!ec && inside(data, target))) {
        refusal = "one of the game's own files";
        return false;
    }
    fs::path game_folder = fs::weakly_canonical(fs::current_path(ec), ec);
    fs::path executable = fs::weakly_canonical(fs::read_symlink("/proc/self/exe", ec), ec);
    // Only a regular file is looked into (a pipe would hold the game up); anything
    // else is refused below.
    bool a_file = fs::is_regular_file(fs::symlink_status(target, ec));
    bool beside_game = target.parent_path() == game_folder ||
                       (!executable.empty() && target.parent_path() == executable.parent_path());
    if (target == executable || (a_file && beside_game && !is_replay(target))) {
        refusal = "one of the game's own files";
        return false;
    }
    if (!writable_as_file(path)) {
        refusal = "not a regular file";
        return false;
    }
    fs::path folder = target.parent_path();
    if (access(folder.c_str(), W_OK) != 0) {
        refusal = "its folder cannot be written";
        return false;
    }
    return true;
}

std::string megabytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

// The player's files as they are now, read once; a file too large for a replay
// is refused before it is read.
bool read_start_files(std::vector<StartFile> &out) {
    size_t total = 0;
    for (const char *name : replay_user_files) {
        StartFile f;
        f.name = name;
        if (FILE *in = open_game_file(name, "rb")) {
            f.present = true;
            long size = std::fseek(in, 0, SEEK_END) == 0 ? std::ftell(in) : -1;
            std::rewind(in);
            if (size < 0 || size_t(size) > max_body_bytes - total) {
                std::fclose(in);
                refusal = "the starting " + std::string(name + std::strlen("プログラム\\")) +
                          (size < 0 ? " cannot be read"
                                    : " is " + megabytes(size_t(size)) +
                                          ", more than a replay can carry (" +
                                          megabytes(max_body_bytes) + ")");
                return false;
            }
            f.bytes.resize(size_t(size));
            size_t n = std::fread(f.bytes.data(), 1, f.bytes.size(), in);
            f.bytes.resize(n);
            std::fclose(in);
            total += n;
        }
        out.push_back(std::move(f));
    }
    return true;
}

} // namespace

bool recorder_on() {
    return rec.on;
}

void recorder_stop() {
    if (rec.fd >= 0) ::close(rec.fd);
    rec = Recorder{};
}

Backends recording_around(const Backends &base) {
    life.inner = base.life;
    life.headless = base.headless;
    video.inner = base.video;
    audio.inner = base.audio;
    input.inner = base.input;
    clock_backend.inner = base.clock;
    boxes.inner = base.boxes;
    files.inner = base.files;
    return Backends{base.headless, &life, &video, &audio, &input, &clock_backend, &boxes, &files};
}

} // namespace kit

using namespace kit;

void replay_set_flush_interval(int ms) {
    flush_interval_ms = ms;
}

const std::string &replay_record_refusal() {
    return refusal;
}

bool replay_record(const char *path) {
    replay_stop();
    refusal = "cannot be written";
    if (!path || !*path || !target_allowed(path)) return false;
    std::vector<StartFile> start;
    if (!read_start_files(start)) return false;
    // What the reader would refuse is refused now, not found out after the game.
    std::vector<uint8_t> head = replay_file_header();
    std::vector<uint8_t> body = files_chunk_body(start);
    if (!append_chunk(head, body, 6) || head.size() + room_for_passes > max_file_bytes) {
        refusal = "the starting save.pack and su01.pack take " + megabytes(head.size()) +
                  " packed, more than a replay can carry beside the game (" +
                  megabytes(max_file_bytes - room_for_passes) + ")";
        return false;
    }
    rec.on = true;
    rec.path = path;
    rec.head = std::move(head);
    rec.bodies = body.size();
    rec.writer = std::make_unique<PassWriter>(rec.pending);
    choose_backends();
    return true;
}
