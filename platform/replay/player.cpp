// Playing back: a wrapping of the chosen backends that draws and sounds as usual
// but hands the game the recorded answers (the guess where a pass lists none,
// replay_session.h), serves the player's files from the replay's starting copies,
// keeps what the game writes in memory, and compares the game's state with the
// recorded checkpoints.
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/backends.h"
#include "platform/clock/random.h"
#include "platform/platform.h"
#include "platform/replay/replay_session.h"

using namespace replay;

namespace kit {

namespace {

// The most notes a playback keeps; the first ones tell the story.
constexpr size_t max_notes = 20;

// Holds everything one playback knows: the file read in, the recorded answers of the current pass
// with the cursors into them, and the report being built. The wrapping backends below keep nothing
// but pointers to what they wrap, so assigning Player{} forgets a playback completely.
struct Player {
    bool on = false;
    ReplayFile file;
    std::unique_ptr<PassReader> reader;
    PassAnswers pass; // the recorded answers of this pass
    // For each kind, the index of the first listed answer not yet handed out. It goes back to 0 at
    // every pass, together with the call counts.
    std::array<size_t, KIND_COUNT> next{};
    ReplayCalls calls;
    // The last known state of keys, mouse, clock and sounds. It is carried from pass to pass,
    // since a call with no listed answer is answered from it.
    ReplayGuesses guess;
    int pass_no = 0;
    bool past_end = false;
    // Index into file.checkpoints; it only moves forward, so the list has to be in ascending order
    // of pass.
    size_t next_checkpoint = 0;
    ReplayReport report;
};

Player play;

// Notes past the limit are dropped, but a single one already makes ReplayReport::same() answer
// false.
void note(const std::string &text) {
    if (play.report.notes.size() < max_notes)
        play.report.notes.push_back("pass " + std::to_string(play.pass_no) + ": " + text);
}

// The recorded answer of this call, or null where the pass lists none.
const Answer *recorded(Kind kind) {
    // The call is counted even when nothing is listed for it, because answers are matched by call
    // number. If a pass lists calls 2 and 5, then calls 3 and 4 get null and the cursor waits on
    // 5. The pointer returned points into play.pass and is good only until the next pass is read.
    int call = play.calls.next(kind);
    const std::vector<Answer> &listed = play.pass.kinds[kind];
    size_t &i = play.next[kind];
    if (i < listed.size() && listed[i].call == call) return &listed[i++];
    return nullptr;
}

// The pointer points into report.files, so a push_back on that vector may invalidate it.
ReplayReport::File *virtual_file(const char *game_path) {
    for (ReplayReport::File &f : play.report.files)
        if (same_game_path(f.name.c_str(), game_path)) return &f;
    return nullptr;
}

void compare_checkpoint(const Checkpoint &recorded_state, const Checkpoint &now) {
    // Only the first difference is kept: once the state has diverged, later checkpoints would
    // mostly repeat the news.
    if (play.report.first_bad_pass >= 0 || recorded_state.hash == now.hash) return;
    play.report.first_bad_pass = now.pass;
    for (int i = 0; i < STATE_PARTS; ++i)
        if (recorded_state.parts[i] != now.parts[i])
            play.report.bad_parts.push_back(replay_part_label(i));
}

void checkpoint_if_due() {
    // begin_pass calls this before it raises pass_no, so this is the number of the pass just
    // ended.
    int done = play.pass_no;
    if (!replay_checkpoint_due(done)) return;
    Checkpoint now = replay_state_now(done);
    const std::vector<Checkpoint> &list = play.file.checkpoints;
    // Steps over recorded checkpoints of earlier passes that were not compared, so that one of
    // them cannot block the ones after it.
    while (play.next_checkpoint < list.size() && list[play.next_checkpoint].pass < done)
        ++play.next_checkpoint;
    if (play.next_checkpoint < list.size() && list[play.next_checkpoint].pass == done)
        compare_checkpoint(list[play.next_checkpoint++], now);
    // The observer is told at every due pass, whether or not the recording has a checkpoint there.
    replay_observe_checkpoint(done, false);
}

// What the recorded game did in the pass just ended that this one did not.
void note_unused_answers() {
    // These are the kinds for which a call without a listed answer is itself noted as a
    // difference. The others fall back on a guess or a default, so an unused answer of theirs is
    // passed over.
    static const Kind telling[] = {BOX, CHOICE, LOAD, FILE_READ, FILE_WRITE};
    static const char *const what[] = {"a box", "a choice box", "a load", "a read of ",
                                       "a write of "};
    for (int i = 0; i < 5; ++i) {
        const std::vector<Answer> &listed = play.pass.kinds[telling[i]];
        // At most one note per kind and pass, naming the first unused answer, so a long list
        // cannot use up the notes.
        if (play.next[telling[i]] < listed.size())
            note(std::string("the recording made ") + what[i] + listed[play.next[telling[i]]].name +
                 " that the game did not");
    }
}

// The first two steps look at the pass that has ended and must run before the number, the counts
// and the recorded answers move on to the new one.
void begin_pass() {
    note_unused_answers();
    checkpoint_if_due();
    ++play.pass_no;
    play.calls.reset();
    play.next.fill(0);
    // Once the reader has run out it is not asked again, so damage is noted once.
    if (!play.past_end && !play.reader->read(play.pass)) {
        play.past_end = true;
        if (play.reader->damaged()) note("the replay's passes are damaged from here on");
    }
}

// The last pass is followed by no begin_pass, so its unused answers are looked at here.
void finish() {
    note_unused_answers();
    Checkpoint end = replay_state_now(play.pass_no);
    ReplayReport &r = play.report;
    r.ended = true;
    r.played_passes = end.pass;
    r.played_end_hash = end.hash;
    const Checkpoint &recorded_end = play.file.end;
    // Hashes taken after different numbers of passes are not compared as a checkpoint; the test
    // further down handles that case.
    if (end.pass == recorded_end.pass) compare_checkpoint(recorded_end, end);
    if (end.pass < recorded_end.pass)
        note("the game ended " + std::to_string(recorded_end.pass - end.pass) +
             " passes before the recording did");
    // Does something only when no earlier checkpoint differed and the two games ended at different
    // passes. With a recording that ends at pass 500 and a game that ends at 480, a differing hash
    // gives first_bad_pass 480, next to the note about 20 passes.
    if (r.first_bad_pass < 0 && end.hash != recorded_end.hash) {
        r.first_bad_pass = end.pass;
        for (int i = 0; i < STATE_PARTS; ++i)
            if (recorded_end.parts[i] != end.parts[i]) r.bad_parts.push_back(replay_part_label(i));
    }
    replay_observe_checkpoint(end.pass, true);
    // Switched off before the backends are chosen again. The report stays in place, so it can
    // still be read after kit_end.
    play.on = false;
    choose_backends(); // the kit is ending: nothing more to give
}

std::string describe(const Answer &a) {
    if (!a.value) return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%lld bytes, hash %016llx", (long long)a.value2,
                  (unsigned long long)a.hash);
    return text;
}

// ---- The wrapping backends: each gives the recorded answer ----

struct PlaybackLife : LifeBackend {
    LifeBackend *inner = nullptr;
    int start() override { return inner->start(); }
    void started() override {
        inner->started();
        // Comes after the inner start, so that the recorded generator state replaces whatever that
        // start has set.
        set_random_state(play.file.random_state);
    }
    void ending() override {
        finish();
        inner->ending();
    }
    void end() override { inner->end(); }
    int process_messages() override {
        // The inner backend is still asked, so that a real window goes on handling its events and
        // can end the playback.
        int real = inner->process_messages();
        // A pass begins here, so the CLOSED answer taken next already belongs to the new pass.
        begin_pass();
        const Answer *a = recorded(CLOSED);
        if (real != 0) return real; // the watcher closed the window, or a signal came
        if (play.past_end) {
            note("the game went on past the end of the recording");
            return ENDED_FROM_OUTSIDE; // the game asks nothing more
        }
        return a ? int(a->value) : 0;
    }
    void pass_ends() override { inner->pass_ends(); }
    std::string lock_path() override { return inner->lock_path(); }
    void release_lock() override { inner->release_lock(); }
};

// A load: the recorded handles are handed out even where this load differs (a
// build without the pictures still plays the same).
int recorded_load(int real, ImageHandle *handles = nullptr, int pieces = 0) {
    // The real load has already happened when this runs; `real` and `handles` hold its results,
    // and the handles are overwritten with the recorded ones.
    const Answer *a = recorded(LOAD);
    if (!a) {
        note("a load the recording did not make");
        return real;
    }
    bool differs = a->value != real;
    if (handles) {
        // With another number of pieces the recorded handles cannot be matched one to one, so the
        // game keeps the real ones.
        if (int(a->list.size()) != pieces) {
            note("a picture cut into another number of pieces than the recording's");
            return real;
        }
        for (int i = 0; i < pieces; ++i) {
            differs = differs || handles[i] != a->list[size_t(i)];
            handles[i] = a->list[size_t(i)];
        }
    }
    // Counts one per load, however many pieces differ, and makes no note: same() does not look at
    // this number.
    if (differs) ++play.report.asset_differences;
    return int(a->value);
}

struct PlaybackVideo : VideoWrapper {
    ImageHandle load_image(const char *path) override {
        return recorded_load(inner->load_image(path));
    }
    int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                        ImageHandle *handles) override {
        int real = inner->load_tile_sheet(path, pieces, columns, rows, w, h, handles);
        // Without a usable array, null is passed on, so that the piece count is not checked and
        // only the answer itself is compared.
        return recorded_load(real, handles && pieces > 0 ? handles : nullptr, pieces);
    }
};

struct PlaybackAudio : AudioWrapper {
    SoundHandle load_sound(const char *path, int voices) override {
        return recorded_load(inner->load_sound(path, voices));
    }
    int sound_playing(SoundHandle sound) override {
        inner->sound_playing(sound);
        const Answer *a = recorded(SOUND);
        int answer = a ? int(a->value) : play.guess.sound(sound);
        // Kept so that a later call with no listed answer starts from the state last given for
        // this sound.
        play.guess.sounds[sound] = answer;
        return answer;
    }
    MusicHandle load_music(const char *path) override {
        return recorded_load(inner->load_music(path));
    }
};

struct PlaybackInput : InputBackend {
    InputBackend *inner = nullptr;
    void key_states(uint8_t keys[256]) override {
        inner->key_states(keys);
        // The list holds pairs of scan code and state, for some keys only; the rest keep their
        // last state. A list of 44, 1 puts key 44 down and touches no other. The mask keeps the
        // index inside the 256 entries.
        if (const Answer *a = recorded(KEYS))
            for (size_t i = 0; i + 1 < a->list.size(); i += 2)
                play.guess.keys[a->list[i] & 0xFF] = uint8_t(a->list[i + 1]);
        std::memcpy(keys, play.guess.keys, 256);
    }
    int key_down(int scan_code) override {
        inner->key_down(scan_code);
        const Answer *a = recorded(HELD_KEY);
        return a ? int(a->value) : play.guess.held_key(scan_code);
    }
    void mouse_position(int &x, int &y) override {
        inner->mouse_position(x, y);
        // Both coordinates are replaced together and then stay until the next listed position.
        if (const Answer *a = recorded(MOUSE)) {
            play.guess.mouse_x = a->value;
            play.guess.mouse_y = a->value2;
        }
        x = int(play.guess.mouse_x);
        y = int(play.guess.mouse_y);
    }
    int mouse_buttons() override {
        inner->mouse_buttons();
        if (const Answer *a = recorded(BUTTONS)) play.guess.buttons = int(a->value);
        return play.guess.buttons;
    }
    void show_cursor(bool visible) override { inner->show_cursor(visible); }
    void close() override { inner->close(); }
};

struct PlaybackClock : ClockBackend {
    ClockBackend *inner = nullptr;
    void start() override { inner->start(); } // the random start: PlaybackLife::started
    uint32_t now_ms() override {
        inner->now_ms();
        // With no listed answer the clock repeats the last time given, so it stands still between
        // recorded changes.
        if (const Answer *a = recorded(TIME)) play.guess.time = a->value;
        return uint32_t(play.guess.time);
    }
    // get_random: the generator alone, whose start the replay holds (never values a
    // test queued in the wrapped clock).
    void pass_ends() override { inner->pass_ends(); }
};

// Boxes are not shown; a playback in a window says on the terminal what they said.
struct PlaybackBoxes : BoxBackend {
    BoxBackend *inner = nullptr;
    bool headless = false;
    // Returns at once, so a playback never waits for somebody to close a box.
    void show(const char *text, const char *caption, int) override {
        const Answer *a = recorded(BOX);
        std::string whole = std::string(caption) + "\n" + text;
        if (!a)
            note("a box the recording did not show: " + whole);
        else if (a->hash != replay_box_hash(caption, text))
            note("a box with another text than the recording's: " + whole);
        if (!headless) std::printf("(replay) box: %s: %s\n", caption, text);
    }
    int choose(const char *text, const char *caption, const char *const *, int,
               int default_choice) override {
        const Answer *a = recorded(CHOICE);
        std::string whole = std::string(caption) + "\n" + text;
        if (!a)
            note("a choice box the recording did not show: " + whole);
        else if (a->hash != replay_box_hash(caption, text))
            note("a choice box with another text than the recording's: " + whole);
        // A choice the recording does not have is answered with the default, as where no box can
        // be shown.
        int answer = a ? int(a->value) : default_choice;
        if (!headless) std::printf("(replay) choice box: %s: %s: %d\n", caption, text, answer);
        return answer;
    }
};

// The caller owns the stream, and the temporary file behind it goes when it is closed. Null when
// none can be made, which the caller then treats as a missing file.
FILE *memory_file(const std::vector<uint8_t> &bytes) {
    FILE *f = std::tmpfile();
    if (!f) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Needed between writing and reading on one stream, and so that the game reads from the first
    // byte.
    std::rewind(f);
    return f;
}

// A read compared with the recording's: name, whether found, size and hash.
void compare_read(const char *game_path, FILE *file) {
    // Reads the stream to its end and rewinds it, so the game still gets it from the start. With a
    // null file, value stays unset and the answer stands for a missing one.
    Answer a;
    a.name = game_path;
    if (file) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::rewind(file);
        a.value = 1;
        a.value2 = int64_t(bytes.size());
        a.hash = content_hash(bytes.data(), bytes.size());
    }
    // The name is checked before the contents, since size and hash mean nothing when another file
    // was opened.
    const Answer *r = recorded(FILE_READ);
    if (!r)
        note("opened " + a.name + ", which the recording did not");
    else if (r->name != a.name)
        note("opened " + a.name + " where the recording opened " + r->name);
    else if (r->value != a.value || r->value2 != a.value2 || r->hash != a.hash)
        note(a.name + " is " + describe(a) + ", in the recording " + describe(*r));
}

// The player's files come from the replay and what the game writes stays in
// memory; the stage files are read from disk and checked against the recording.
struct PlaybackFiles : FileBackend {
    FileBackend *inner = nullptr;
    FILE *open(const char *game_path, const char *mode) override {
        // "rb" counts as reading; "wb", "r+b" and a null mode do not.
        bool reading = mode && mode[0] == 'r' && !std::strchr(mode, '+');
        FILE *file = nullptr;
        if (is_replay_user_file(game_path)) {
            if (!reading) return nullptr; // the game only writes through write_game_file
            const ReplayReport::File *f = virtual_file(game_path);
            if (f && f->present) file = memory_file(f->bytes);
        } else {
            file = inner->open(game_path, mode);
            // An open for writing takes no FILE_READ answer; counting it would shift the numbers
            // of the reads that follow.
            if (!reading) return file;
        }
        compare_read(game_path, file);
        return file;
    }
    bool write(const char *game_path, const void *data, size_t size) override {
        Answer a;
        a.name = game_path;
        a.value2 = int64_t(size);
        a.hash = content_hash(data, size);
        const Answer *r = recorded(FILE_WRITE);
        bool ok = true;
        if (!r) {
            note("wrote " + a.name + ", which the recording did not");
        } else {
            // A write that failed in the recording fails here too and leaves the copy in memory as
            // it was, so the game takes the same path as before.
            ok = r->value != 0;
            // Success is taken over from the recording, not compared; only name, size and contents
            // can differ.
            a.value = r->value;
            if (r->name != a.name || r->value2 != a.value2 || r->hash != a.hash)
                note("wrote " + a.name + " as " + describe(a) + ", in the recording " + r->name +
                     " as " + describe(*r));
        }
        if (ok) {
            ReplayReport::File *f = virtual_file(game_path);
            if (!f) {
                // First write to a path with no entry yet. The pointer is taken after push_back,
                // which may have moved the others.
                play.report.files.push_back({game_path, false, false, {}});
                f = &play.report.files.back();
            }
            f->present = true;
            f->written = true;
            const uint8_t *p = static_cast<const uint8_t *>(data);
            f->bytes.assign(p, p + size);
        }
        return ok;
    }
    bool exists(const char *game_path) override {
        // Takes no recorded answer. For a player's file the copy in memory decides, so one written
        // during this playback is found.
        if (!is_replay_user_file(game_path)) return inner->exists(game_path);
        const ReplayReport::File *f = virtual_file(game_path);
        return f && f->present;
    }
    // A playback never touches the player's files.
    bool move_aside(const char *, const char *) override { return false; }
};

// One object of each kind for the whole program, since they all work on the single `play`. The
// Backends handed out hold their addresses.
PlaybackLife life;
PlaybackVideo video;
PlaybackAudio audio;
PlaybackInput input;
PlaybackClock clock_backend;
PlaybackBoxes boxes;
PlaybackFiles files;

} // namespace

bool player_on() {
    return play.on;
}

// Throws away the report as well, so read replay_report first.
void player_stop() {
    play = Player{};
}

// Calling it again points the same wrappers at the new base, so only one wrapping can be in use at
// a time. The wrapped backends have to outlive it.
Backends playback_around(const Backends &base) {
    life.inner = base.life;
    video.inner = base.video;
    audio.inner = base.audio;
    input.inner = base.input;
    clock_backend.inner = base.clock;
    boxes.inner = base.boxes;
    boxes.headless = base.headless;
    files.inner = base.files;
    return Backends{base.headless, &life, &video, &audio, &input, &clock_backend, &boxes, &files};
}

} // namespace kit

using namespace kit;

bool replay_play(const char *path, std::string &error) {
    replay_stop();
    if (!path || !read_replay_file(path, play.file, error)) {
        // A failed read may have left part of a file in `play`, so it is cleared.
        play = Player{};
        return false;
    }
    play.on = true;
    play.reader = std::make_unique<PassReader>(play.file);
    // Loaded before the first process_messages, so that what start-up loads and opens finds its
    // answers; begin_pass then moves on to pass 1.
    play.reader->read(play.pass); // pass 0: start-up
    play.report.recorded_passes = play.file.end.pass;
    play.report.recorded_end_hash = play.file.end.hash;
    play.report.cut = play.file.cut;
    for (const StartFile &f : play.file.start_files)
        play.report.files.push_back({f.name, f.present, false, f.bytes});
    // Adds each player's file the replay has no copy of as absent, so that the report lists it
    // even if the game never writes it.
    for (const char *name : replay_user_files)
        if (!virtual_file(name)) play.report.files.push_back({name, false, false, {}});
    choose_backends();
    return true;
}

// The reference stays valid, but its contents are replaced by the next replay_play or cleared by
// player_stop.
const ReplayReport &replay_report() {
    return play.report;
}
