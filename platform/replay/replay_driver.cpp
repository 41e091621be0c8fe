// Recording and playing back replays: the session, the hooks the wrapping backends
// pass each answer through (replay_hooks.h, replay_backends.cpp), and the checkpoints.
//
// Both directions keep the same guesses of what the next answer will be (the last
// key snapshot, the last mouse position, the last clock reading...). A recording
// writes down only the answers that differ from the guess; a playback gives the
// guess wherever the pass lists nothing, so both sides must update their guesses
// in exactly the same way.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/replay.h"
#include "platform/replay/replay_format.h"
#include "platform/replay/replay_hooks.h"
#include "platform/safe_write.h"

using namespace replay;

namespace {

// The player's own files: a replay carries their starting contents and a playback
// never touches them on disk.
const char *const user_files[] = {"プログラム\\save.pack", "プログラム\\su01.pack"};

// The most notes a playback keeps; the first ones tell the story.
constexpr size_t max_notes = 20;

// With the mode off the hooks hand back the real answers, and only the input override can still
// change keys and mouse.
enum class Mode { off, recording, playing };

// Everything one recording or playback holds. Assigning a fresh Session resets it whole, so the
// guesses start from zero in both directions, as they must for the two to agree.
struct Session {
    Mode mode = Mode::off;
    std::string path;
    ReplayFile file;
    std::unique_ptr<PassWriter> writer;
    std::unique_ptr<PassReader> reader;
    PassAnswers pass; // recording: this pass's answers so far; playing: the recorded ones
    // For each kind, the index of the first recorded answer of this pass not yet handed out; only
    // a playback moves it.
    std::array<size_t, KIND_COUNT> next{};
    // For each kind, how often the game has asked in this pass. Answers are matched by this
    // number, so a hook has to count a call even when it has nothing to record.
    std::array<int, KIND_COUNT> calls{};
    int pass_no = 0; // 0 during start-up
    // Set once the reader yields no further pass. The reader is not asked again, and the next
    // message hook ends the game.
    bool past_end = false;
    size_t next_checkpoint = 0;
    // The guesses.
    uint8_t keys[256] = {};
    // 64 bits wide, so an unsigned 32-bit clock reading keeps its value when compared and stored.
    int64_t mouse_x = 0, mouse_y = 0, time = 0;
    int buttons = 0;
    // The last answer for each sound number; a sound not asked about yet is guessed as 0.
    std::map<int, int> sound_last;
    ReplayReport report;
    std::chrono::steady_clock::time_point last_flush;
};

Session session;
// This and the three settings below are kept outside the session, so they survive replay_stop and
// the start of another replay.
ReplayStateSource state_source = nullptr;
ReplayPartName part_name = nullptr;
// Gets the pass number, and true only for the state at the game's end.
std::function<void(int, bool)> checkpoint_observer;
ReplayInputOverride input_override = nullptr;

// A recording is written out whole every so often while the game runs, so a
// game killed or crashed leaves a replay of all but its last few seconds.
int flush_interval_ms = 2000;

// SIGTERM or SIGINT arrived while recording: the game ends as if its window were
// closed, and the recording is written first.
volatile std::sig_atomic_t stop_signal = 0;
// `installed` is true only while on_stop_signal stands in for `previous`, so release_stop_signals
// puts back nothing it did not take.
struct SavedHandler {
    int signal;
    void (*previous)(int);
    bool installed;
};
SavedHandler stop_handlers[] = {{SIGTERM, SIG_DFL, false}, {SIGINT, SIG_DFL, false}};

// The flag is picked up on the next pass: flush_if_due writes at once, and replay_process_messages
// then reports a closed window. SIG_DFL, SIG_IGN and SIG_ERR are markers, not functions, so they
// must not be called.
void on_stop_signal(int signal) {
    stop_signal = 1;
    // The window's own handler (SDL's) wakes a game waiting for its window.
    for (const SavedHandler &h : stop_handlers)
        if (h.signal == signal && h.previous != SIG_DFL && h.previous != SIG_IGN &&
            h.previous != SIG_ERR)
            h.previous(signal);
}

void catch_stop_signals() {
    stop_signal = 0;
    for (SavedHandler &h : stop_handlers) {
        // Installing twice would save on_stop_signal as its own predecessor, and it would then
        // call itself without end.
        if (h.installed) continue;
        h.previous = std::signal(h.signal, on_stop_signal);
        h.installed = h.previous != SIG_ERR;
        if (h.previous == SIG_IGN) { // ignored on purpose (nohup): left so
            std::signal(h.signal, SIG_IGN);
            h.installed = false;
        }
    }
}

void release_stop_signals() {
    for (SavedHandler &h : stop_handlers)
        if (h.installed) {
            std::signal(h.signal, h.previous);
            h.installed = false;
        }
}

bool recording() {
    return session.mode == Mode::recording;
}
bool playing() {
    return session.mode == Mode::playing;
}

// The pass number is put in front here, so callers leave it out. Once the list is full, later
// notes are dropped.
void note(const std::string &text) {
    if (session.report.notes.size() < max_notes)
        session.report.notes.push_back("pass " + std::to_string(session.pass_no) + ": " + text);
}

// Recording: writes the answer down as this call's. Playing: answers the recorded
// answer of this call, or null when the pass lists none. Either way counts the call.
const Answer *take(Kind kind, Answer *record = nullptr) {
    // Counted before anything else, in every mode. If the third mouse reading of a pass is the
    // first to differ from the guess, it is recorded with call 2; a playback gets null for calls 0
    // and 1, and that answer for call 2.
    int call = session.calls[kind]++;
    if (recording() && record) {
        record->call = call;
        // The caller's answer is moved from here and must not be read afterwards.
        session.pass.kinds[kind].push_back(std::move(*record));
        return nullptr;
    }
    if (!playing()) return nullptr;
    const std::vector<Answer> &listed = session.pass.kinds[kind];
    size_t &i = session.next[kind];
    // Answers were recorded in call order, so looking at the next one is enough. The pointer leads
    // into the session's current pass and is good only until begin_pass reads another.
    if (i < listed.size() && listed[i].call == call) return &listed[i++];
    return nullptr;
}

// Makes two spellings of a game path comparable: slashes become backslashes and A to Z become
// small. A null path turns into an empty string.
std::string lower_path(const char *game_path) {
    std::string s = game_path ? game_path : "";
    for (char &c : s) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

bool is_user_file(const char *game_path) {
    for (const char *u : user_files)
        if (lower_path(u) == lower_path(game_path)) return true;
    return false;
}

// Finds the playback's copy of a file. The pointer leads into a vector, so adding a file to the
// report can invalidate it.
ReplayReport::File *virtual_file(const char *game_path) {
    for (ReplayReport::File &f : session.report.files)
        if (lower_path(f.name.c_str()) == lower_path(game_path)) return &f;
    return nullptr;
}

Checkpoint state_now(int pass) {
    Checkpoint c;
    c.pass = pass;
    if (state_source) {
        ReplayStateHashes h;
        state_source(h);
        c.hash = h.hash;
        // Only the low 32 bits of each part are kept. Recording and playback both come through
        // here, so they compare like with like.
        for (int i = 0; i < STATE_PARTS; ++i)
            c.parts[i] = uint32_t(h.parts[i]);
    }
    return c;
}

std::string part_label(int i) {
    const char *name = part_name ? part_name(i) : nullptr;
    return name ? name : "part " + std::to_string(i);
}

// Only the first mismatch is kept: a negative first_bad_pass means none so far. The parts are
// looked at only once the whole hash differs, to name where.
void compare_checkpoint(const Checkpoint &recorded, const Checkpoint &now) {
    if (session.report.first_bad_pass >= 0 || recorded.hash == now.hash) return;
    session.report.first_bad_pass = now.pass;
    for (int i = 0; i < STATE_PARTS; ++i)
        if (recorded.parts[i] != now.parts[i]) session.report.bad_parts.push_back(part_label(i));
}

// The state after the pass that has just ended, every CHECKPOINT_PASSES passes.
void checkpoint_if_due() {
    // begin_pass raises pass_no only after this call, so the number still belongs to the pass just
    // finished. Pass 0, the start-up, gets no checkpoint.
    int done = session.pass_no;
    if (done == 0 || done % CHECKPOINT_PASSES != 0) return;
    Checkpoint now = state_now(done);
    if (recording()) session.file.checkpoints.push_back(now);
    if (playing()) {
        const std::vector<Checkpoint> &list = session.file.checkpoints;
        // The list is in rising pass order, so the index only moves forward; checkpoints for
        // passes already gone by are skipped uncompared.
        while (session.next_checkpoint < list.size() && list[session.next_checkpoint].pass < done)
            ++session.next_checkpoint;
        if (session.next_checkpoint < list.size() && list[session.next_checkpoint].pass == done)
            compare_checkpoint(list[session.next_checkpoint++], now);
    }
    if (checkpoint_observer) checkpoint_observer(done, false);
}

// Recording, between passes: the replay as it stands, ended as if the window had
// been closed in the next pass (the game ends there at once, its state as now), so
// the replay tool plays it to here and finds it the same.
void flush_recording() {
    // The closing pass goes into a copy, since the real recording carries on and must not contain
    // an end.
    ReplayFile copy = session.file;
    PassWriter writer(copy);
    PassAnswers closing;
    Answer closed;
    closed.value = 1;
    closing.kinds[CLOSED].push_back(closed);
    writer.write(closing);
    // pass_no has not been raised yet. Flushed after pass 40, the copy closes in pass 41 with the
    // state pass 40 left behind.
    copy.end = state_now(session.pass_no + 1);
    if (!write_replay_file(session.path, copy, false))
        std::fprintf(stderr, "zoruteka: the replay %s could not be written\n",
                     session.path.c_str());
    // Set after a failed write too, so without a stop signal the next try waits a full interval
    // instead of coming on every pass.
    session.last_flush = std::chrono::steady_clock::now();
}

void flush_if_due() {
    auto since = std::chrono::steady_clock::now() - session.last_flush;
    if (stop_signal || since >= std::chrono::milliseconds(flush_interval_ms)) flush_recording();
}

// Playing: what the recorded game did in the pass just ended that this one did not.
void note_unused_answers() {
    // These kinds are recorded at every call, not only when a guess fails, so one left over means
    // the game did not make that call. Only the first left over of each kind is noted.
    static const Kind telling[] = {BOX, CHOICE, LOAD, FILE_READ, FILE_WRITE};
    static const char *const what[] = {"a box", "a choice box", "a load", "a read of ",
                                       "a write of "};
    for (int i = 0; i < 5; ++i) {
        const std::vector<Answer> &listed = session.pass.kinds[telling[i]];
        if (session.next[telling[i]] < listed.size())
            note(std::string("the recording made ") + what[i] +
                 listed[session.next[telling[i]]].name + " that the game did not");
    }
}

// The order matters. The finished pass is written and its checkpoint added before the flush, which
// copies session.file and would otherwise miss them. Only then does pass_no go up and the call
// counters return to zero for the new pass.
void begin_pass() {
    if (playing()) note_unused_answers();
    if (recording()) {
        session.writer->write(session.pass);
        session.pass.clear();
    }
    checkpoint_if_due();
    if (recording()) flush_if_due();
    ++session.pass_no;
    session.calls.fill(0);
    session.next.fill(0);
    if (playing() && !session.past_end && !session.reader->read(session.pass)) {
        session.past_end = true;
        if (session.reader->damaged()) note("the replay's passes are damaged from here on");
    }
}

// Backed by a temporary file that vanishes when closed; null when none could be made. It is
// rewound so that the reader starts at the first byte.
FILE *memory_file(const std::vector<uint8_t> &bytes) {
    FILE *f = std::tmpfile();
    if (!f) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// Words a file answer as the file hooks fill it: value says whether it was there, value2 is its
// size and hash covers its contents.
std::string describe(const Answer &a) {
    if (!a.value) return "missing";
    char text[64];
    std::snprintf(text, sizeof text, "%lld bytes, hash %016llx", (long long)a.value2,
                  (unsigned long long)a.hash);
    return text;
}

// Why the last replay_record was refused. It is filled before anything is tried, so it means
// something only after that function returned false.
std::string record_refusal;

// Compares whole path components, so a folder whose name merely begins with the other's is not
// inside it. The folder counts as inside itself. Both paths must be resolved in the same way
// first.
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

// A recording never lands on the game's own files: the save file, the user stage,
// the stage files and the archives all live in the data folder, and an archive is
// known by its extension wherever it is. Nor on anything but a regular file.
bool recording_target_allowed(const char *path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Resolves links and dots in the part of the path that exists, so a link leading into the data
    // folder is recognised. The target itself need not exist yet.
    fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    fs::path data = fs::weakly_canonical(fs::absolute("プログラム", ec), ec);
    std::string name = lower_ascii(target.filename().string());
    // The length check keeps the subtraction from wrapping below zero on short names.
    bool archive = name.size() >= 5 && name.compare(name.size() - 5, 5, ".pack") == 0;
    if (archive || (!ec && inside(data, target))) {
        record_refusal = "one of the game's own files";
        return false;
    }
    if (!writable_as_file(path)) {
        record_refusal = "not a regular file";
        return false;
    }
    return true;
}

} // namespace

// ---- Public side ----

void replay_set_state_source(ReplayStateSource source, ReplayPartName name) {
    state_source = source;
    part_name = name;
}

void replay_set_checkpoint_observer(std::function<void(int, bool)> observer) {
    checkpoint_observer = std::move(observer);
}

// An override needs the wrapping backends even with no replay running, so the backends are chosen
// again whenever it is set or cleared.
void replay_set_input_override(ReplayInputOverride override_with) {
    input_override = override_with;
    kit::choose_backends();
}

// Takes effect at the next check between passes; 0 flushes after every pass.
void replay_set_flush_interval(int ms) {
    flush_interval_ms = ms;
}

const std::string &replay_record_refusal() {
    return record_refusal;
}

// Drops any running session, reads the player's files, proves the path writable and only then
// turns recording on. On failure the session is left empty and replay_record_refusal gives the
// reason.
bool replay_record(const char *path) {
    replay_stop();
    record_refusal = "cannot be written";
    if (!path || !*path || !recording_target_allowed(path)) return false;
    for (const char *name : user_files) {
        StartFile f;
        f.name = name;
        // A file that cannot be opened still gets an entry, without contents, so that a playback
        // knows it was absent.
        if (FILE *in = open_game_file(name, "rb")) {
            f.present = true;
            uint8_t buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                f.bytes.insert(f.bytes.end(), buffer, buffer + n);
            std::fclose(in);
        }
        session.file.start_files.push_back(std::move(f));
    }
    // The path must be writable now, not only at the end of a long game: the
    // recording so far (nothing yet) is written at once.
    if (!write_replay_file(path, session.file, false)) {
        session = Session{};
        return false;
    }
    // Only now: the reads above are the recorder's, not the game's.
    session.mode = Mode::recording;
    session.path = path;
    // The writer adds passes to session.file, the same object flush_recording copies and
    // replay_kit_ending writes out.
    session.writer = std::make_unique<PassWriter>(session.file);
    session.last_flush = std::chrono::steady_clock::now();
    // Chosen again only after the mode is set, because replay_wraps answers by the mode.
    kit::choose_backends();
    return true;
}

bool replay_play(const char *path, std::string &error) {
    replay_stop();
    if (!path || !read_replay_file(path, session.file, error)) {
        session = Session{};
        return false;
    }
    session.mode = Mode::playing;
    session.path = path;
    session.reader = std::make_unique<PassReader>(session.file);
    // Start-up answers are asked for before the first begin_pass, so pass 0 has to be loaded here;
    // begin_pass reads the later ones.
    session.reader->read(session.pass); // pass 0: start-up
    session.report.recorded_passes = session.file.end.pass;
    session.report.recorded_end_hash = session.file.end.hash;
    for (const StartFile &f : session.file.start_files)
        session.report.files.push_back({f.name, f.present, false, f.bytes});
    // A player's file the replay does not carry is listed as absent, so the game is told it is
    // missing instead of being shown the one on disk.
    for (const char *name : user_files)
        if (!virtual_file(name)) session.report.files.push_back({name, false, false, {}});
    kit::choose_backends();
    return true;
}

bool replay_recording() {
    return recording();
}
bool replay_playing() {
    return playing();
}

// Writes nothing: a recording stopped this way leaves on disk what its last flush wrote. The
// report is cleared along with the session.
void replay_stop() {
    release_stop_signals();
    session = Session{};
    kit::choose_backends();
}

// Refers to the session's own report. It outlasts the game's end, but the next replay_stop,
// replay_record or replay_play empties it.
const ReplayReport &replay_report() {
    return session.report;
}

// ---- The hooks ----

namespace kit {

bool replay_wraps() {
    return session.mode != Mode::off || input_override != nullptr;
}

bool replay_active() {
    return session.mode != Mode::off;
}

// The only hook that starts a pass: everything asked between two calls belongs to one pass, and
// everything before the first call to start-up. The answer given here already belongs to the new
// pass.
int replay_process_messages(int real) {
    if (!replay_active()) return real;
    begin_pass();
    if (recording()) {
        if (stop_signal) real = 1; // ends as a closed window does
        // An open window is the guess and is not written down. Skipping take is harmless here,
        // because begin_pass has just reset the count and this is the pass's only CLOSED call.
        if (real != 0) {
            Answer a;
            a.value = real;
            take(CLOSED, &a);
        }
        return real;
    }
    const Answer *a = take(CLOSED);
    if (real != 0) return real; // the watcher closed the window
    if (session.past_end) {
        note("the game went on past the end of the recording");
        return 2; // ended from outside: the game asks nothing more
    }
    return a ? int(a->value) : 0;
}

void replay_key_states(uint8_t keys[256]) {
    // Applied before the keys are compared, so a recording holds the overridden input. A playback
    // ignores the override.
    if (input_override && !playing()) input_override(keys, nullptr, nullptr);
    if (!replay_active()) return;
    if (recording()) {
        Answer a;
        // Lists only changed keys, as pairs of key and new value. If key 30 goes from 0 to 128 the
        // list is 30, 128; while it stays at 128 nothing more is written.
        for (int k = 0; k < 256; ++k)
            if (keys[k] != session.keys[k]) {
                a.list.push_back(k);
                a.list.push_back(keys[k]);
                session.keys[k] = keys[k];
            }
        // An unchanged snapshot still has to be counted, or the later ones in this pass would be
        // matched to the wrong call.
        if (!a.list.empty())
            take(KEYS, &a);
        else
            take(KEYS);
        return;
    }
    // A last entry without a partner is ignored and the key is cut to 0..255, so a damaged list
    // cannot write outside the array.
    if (const Answer *a = take(KEYS))
        for (size_t i = 0; i + 1 < a->list.size(); i += 2)
            session.keys[a->list[i] & 0xFF] = uint8_t(a->list[i + 1]);
    std::memcpy(keys, session.keys, 256);
}

int replay_key_down(int scan_code, int real) {
    if (!replay_active()) return real;
    // Guessed from the last key snapshot; a scan code outside it counts as up. Neither direction
    // changes the snapshot here, so a key that differs from it is recorded at every asking until
    // replay_key_states runs again.
    int guess = scan_code >= 0 && scan_code < 256 && session.keys[scan_code] ? 1 : 0;
    if (recording()) {
        Answer a;
        a.value = real;
        take(HELD_KEY, real != guess ? &a : nullptr);
        return real;
    }
    const Answer *a = take(HELD_KEY);
    return a ? int(a->value) : guess;
}

void replay_mouse_position(int &x, int &y) {
    if (input_override && !playing()) input_override(nullptr, &x, &y);
    if (!replay_active()) return;
    if (recording()) {
        Answer a;
        a.value = x;
        a.value2 = y;
        // Both coordinates are written when either has moved, since the playback replaces the two
        // together.
        take(MOUSE, x != session.mouse_x || y != session.mouse_y ? &a : nullptr);
        session.mouse_x = x;
        session.mouse_y = y;
        return;
    }
    if (const Answer *a = take(MOUSE)) {
        session.mouse_x = a->value;
        session.mouse_y = a->value2;
    }
    x = int(session.mouse_x);
    y = int(session.mouse_y);
}

int replay_mouse_buttons(int real) {
    if (!replay_active()) return real;
    if (recording()) {
        Answer a;
        a.value = real;
        take(BUTTONS, real != session.buttons ? &a : nullptr);
        session.buttons = real;
        return real;
    }
    if (const Answer *a = take(BUTTONS)) session.buttons = int(a->value);
    return session.buttons;
}

uint32_t replay_time(uint32_t real) {
    if (!replay_active()) return real;
    if (recording()) {
        Answer a;
        a.value = real;
        // Readings are stored whole, not as steps. Readings of 5000, 5000 and 5016, with 5000 as
        // the guess, write down only the third, as call 2.
        take(TIME, real != session.time ? &a : nullptr);
        session.time = real;
        return real;
    }
    if (const Answer *a = take(TIME)) session.time = a->value;
    return uint32_t(session.time);
}

int replay_sound_playing(int sound, int real) {
    if (!replay_active()) return real;
    auto it = session.sound_last.find(sound);
    int guess = it == session.sound_last.end() ? 0 : it->second;
    int answer = real;
    if (recording()) {
        Answer a;
        a.value = real;
        take(SOUND, real != guess ? &a : nullptr);
    } else {
        const Answer *a = take(SOUND);
        answer = a ? int(a->value) : guess;
    }
    // Remembered in both directions, whether the answer was listed or guessed; otherwise the next
    // guess would differ between them.
    session.sound_last[sound] = answer;
    return answer;
}

// Returns false only in a playback, where the box is checked against the recorded hash and printed
// unless headless.
bool replay_message_box(const char *caption, const char *text, bool headless) {
    if (!replay_active()) return true;
    std::string whole = std::string(caption) + "\n" + text;
    uint64_t hash = content_hash(whole.data(), whole.size());
    if (recording()) {
        Answer a;
        a.hash = hash;
        take(BOX, &a);
        return true;
    }
    const Answer *a = take(BOX);
    if (!a)
        note("a box the recording did not show: " + whole);
    else if (a->hash != hash)
        note("a box with another text than the recording's: " + whole);
    if (!headless) std::printf("(replay) box: %s: %s\n", caption, text);
    return false;
}

namespace {
uint64_t box_hash(const char *caption, const char *text) {
    std::string whole = std::string(caption) + "\n" + text;
    return content_hash(whole.data(), whole.size());
}
} // namespace

// Returns true when the playback has dealt with the box. If the recording lists none, `answer`
// keeps the value the caller passed in.
bool replay_choice_answer(const char *caption, const char *text, int &answer, bool headless) {
    if (!playing()) return false;
    const Answer *a = take(CHOICE);
    if (!a)
        note(std::string("a choice box the recording did not show: ") + caption + "\n" + text);
    else if (a->hash != box_hash(caption, text))
        note(std::string("a choice box with another text than the recording's: ") + caption + "\n" +
             text);
    if (a) answer = int(a->value);
    if (!headless) std::printf("(replay) choice box: %s: %s: %d\n", caption, text, answer);
    return true;
}

// The recording half of the choice box, called once the answer is known. It hashes caption and
// text with box_hash, just as the playback does.
void replay_choice_taken(const char *caption, const char *text, int answer) {
    if (!recording()) return;
    Answer a;
    a.hash = box_hash(caption, text);
    a.value = answer;
    take(CHOICE, &a);
}

// A playback still takes the result of the real load, but gives the game the recorded return value
// and handles, so it sees the same numbers as when recorded.
int replay_load(int real, ImageHandle *handles, int pieces) {
    if (!replay_active()) return real;
    if (recording()) {
        Answer a;
        a.value = real;
        if (handles)
            for (int i = 0; i < pieces; ++i)
                a.list.push_back(handles[i]);
        take(LOAD, &a);
        return real;
    }
    const Answer *a = take(LOAD);
    if (!a) {
        note("a load the recording did not make");
        return real;
    }
    bool differs = a->value != real;
    if (handles) {
        // With another number of pieces the recorded handles cannot be matched one to one, so the
        // real result and handles stand.
        if (int(a->list.size()) != pieces) {
            note("a picture cut into another number of pieces than the recording's");
            return real;
        }
        for (int i = 0; i < pieces; ++i) {
            differs = differs || handles[i] != a->list[size_t(i)];
            handles[i] = a->list[size_t(i)];
        }
    }
    // Counts loads, not handles: a picture with ten differing pieces adds one.
    if (differs) ++session.report.asset_differences;
    return int(a->value);
}

bool replay_open_file(const char *game_path, const char *mode, FILE *&file) {
    if (!playing() || !is_user_file(game_path)) return false;
    file = nullptr;
    // Modes such as "r" and "rb" count as reading; a plus sign anywhere means the file could be
    // written.
    bool reading = mode && mode[0] == 'r' && !std::strchr(mode, '+');
    if (!reading) return true; // the game only writes through write_game_file
    const ReplayReport::File *f = virtual_file(game_path);
    if (f && f->present) file = memory_file(f->bytes);
    // The recording went through this hook for its read too, so calling it here uses up the
    // matching answer, even when the file is absent.
    replay_opened_file(game_path, file);
    return true;
}

// Answered from the playback's own copies, without taking a recorded answer, so asking does not
// shift the file reads that follow.
bool replay_file_present(const char *game_path, bool &present) {
    if (!playing() || !is_user_file(game_path)) return false;
    const ReplayReport::File *f = virtual_file(game_path);
    present = f && f->present;
    return true;
}

FILE *replay_opened_file(const char *game_path, FILE *file) {
    if (!replay_active()) return file;
    Answer a;
    a.name = game_path;
    if (file) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        // Reads the file to its end for the size and hash, then rewinds it for the game. It must
        // therefore arrive at its first byte and be seekable.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::rewind(file);
        a.value = 1;
        a.value2 = int64_t(bytes.size());
        a.hash = content_hash(bytes.data(), bytes.size());
    }
    if (recording()) {
        take(FILE_READ, &a);
        return file;
    }
    const Answer *r = take(FILE_READ);
    if (!r)
        note("opened " + a.name + ", which the recording did not");
    else if (r->name != a.name)
        note("opened " + a.name + " where the recording opened " + r->name);
    else if (r->value != a.value || r->value2 != a.value2 || r->hash != a.hash)
        note(a.name + " is " + describe(a) + ", in the recording " + describe(*r));
    return file;
}

// Handles every write of a playback without touching the disk. The outcome is the recorded one, so
// a write that failed then fails again; a write the recording does not list counts as done.
bool replay_write_file(const char *game_path, const void *data, size_t size, bool &ok) {
    if (!playing()) return false;
    Answer a;
    a.name = game_path;
    a.value2 = int64_t(size);
    a.hash = content_hash(data, size);
    const Answer *r = take(FILE_WRITE);
    ok = true;
    if (!r) {
        note("wrote " + a.name + ", which the recording did not");
    } else {
        ok = r->value != 0;
        // No real write took place, so the outcome is copied from the recording for describe to
        // use.
        a.value = r->value;
        if (r->name != a.name || r->value2 != a.value2 || r->hash != a.hash)
            note("wrote " + a.name + " as " + describe(a) + ", in the recording " + r->name +
                 " as " + describe(*r));
    }
    // The bytes go into the playback's copy, so a player's file opened later reads back what was
    // written. After a failed write the old contents stay.
    if (ok) {
        ReplayReport::File *f = virtual_file(game_path);
        if (!f) {
            session.report.files.push_back({game_path, false, false, {}});
            f = &session.report.files.back();
        }
        f->present = true;
        f->written = true;
        const uint8_t *p = static_cast<const uint8_t *>(data);
        f->bytes.assign(p, p + size);
    }
    return true;
}

// Called after the real write, because the recorded answer includes whether it worked.
void replay_wrote_file(const char *game_path, const void *data, size_t size, bool ok) {
    if (!recording()) return;
    Answer a;
    a.name = game_path;
    a.value = ok ? 1 : 0;
    a.value2 = int64_t(size);
    a.hash = content_hash(data, size);
    take(FILE_WRITE, &a);
}

// The random state is saved and restored at the same point of start-up. Moving one side alone
// would let random numbers drawn in between set the playback apart from the recording.
void replay_kit_started(bool headless) {
    if (recording()) {
        catch_stop_signals(); // after the window's own, which it passes the signal on to
        session.file.driver = headless ? DRIVER_HEADLESS : DRIVER_SDL;
        session.file.random_state = get_random_state();
    } else if (playing()) {
        set_random_state(session.file.random_state);
    }
}

void replay_kit_ending() {
    if (!replay_active()) return;
    // The last pass never reaches another begin_pass, so its closing work is done here. pass_no is
    // the pass the game ended in.
    Checkpoint end = state_now(session.pass_no);
    if (recording()) {
        session.writer->write(session.pass);
        session.pass.clear();
        session.file.end = end;
        if (checkpoint_observer) checkpoint_observer(end.pass, true);
        if (!write_replay_file(session.path, session.file))
            std::fprintf(stderr, "zoruteka: the replay %s could not be written\n",
                         session.path.c_str());
        release_stop_signals();
        // Only the mode is cleared, so hooks called later pass real answers through while the rest
        // of the session stays readable.
        session.mode = Mode::off;
        return;
    }
    note_unused_answers();
    ReplayReport &r = session.report;
    r.ended = true;
    r.played_passes = end.pass;
    r.played_end_hash = end.hash;
    // Ends in the same pass are compared like any checkpoint, which also names the differing
    // parts.
    if (end.pass == session.file.end.pass) compare_checkpoint(session.file.end, end);
    if (end.pass < session.file.end.pass)
        note("the game ended " + std::to_string(session.file.end.pass - end.pass) +
             " passes before the recording did");
    // Catches ends in different passes. If the recording ended in pass 500 and the game in 480,
    // the comparison above is skipped; when the hashes differ and nothing went wrong earlier, 480
    // becomes the first bad pass.
    if (r.first_bad_pass < 0 && end.hash != session.file.end.hash) {
        r.first_bad_pass = end.pass;
        for (int i = 0; i < STATE_PARTS; ++i)
            if (session.file.end.parts[i] != end.parts[i]) r.bad_parts.push_back(part_label(i));
    }
    if (checkpoint_observer) checkpoint_observer(end.pass, true);
    session.mode = Mode::off;
}

} // namespace kit
