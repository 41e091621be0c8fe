// What a recording and a playback share (replay_session.h), and the replay's
// public switches that are not one direction's own (platform/replay.h).
#include "platform/replay/replay_session.h"

#include "platform/backends.h"

namespace kit {

namespace {
ReplayStateSource state_source = nullptr;
ReplayPartName part_name = nullptr;
std::function<void(int, bool)> checkpoint_observer;
} // namespace

const char *const replay_user_files[2] = {"プログラム\\save.pack", "プログラム\\su01.pack"};

// Game paths compare as the game's file layer finds them: either slash, ASCII
// letters in any case.
bool same_game_path(const char *a, const char *b) {
    // Makes "A/b" and "a\\B" equal; bytes outside ASCII letters and the slash stay as they are.
    auto fold = [](char c) {
        if (c == '/') return '\\';
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    };
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    // At least one string has ended here, so they match only if both have: "ab" and "abc" do not.
    return *a == *b;
}

bool is_replay_user_file(const char *game_path) {
    for (const char *u : replay_user_files)
        if (same_game_path(u, game_path)) return true;
    return false;
}

// Without a state source the hash and the parts stay 0, and only the pass is set.
replay::Checkpoint replay_state_now(int pass) {
    replay::Checkpoint c;
    c.pass = pass;
    if (state_source) {
        ReplayStateHashes h;
        state_source(h);
        c.hash = h.hash;
        for (int i = 0; i < replay::STATE_PARTS; ++i)
            c.parts[i] = uint32_t(h.parts[i]);
    }
    return c;
}

// Falls back to a number, such as "part 3", when no naming function is set or it has no name for
// the part.
std::string replay_part_label(int part) {
    const char *name = part_name ? part_name(part) : nullptr;
    return name ? name : "part " + std::to_string(part);
}

void replay_observe_checkpoint(int pass, bool end) {
    // Calling an empty std::function would throw, so having no observer is checked for first.
    if (checkpoint_observer) checkpoint_observer(pass, end);
}

uint64_t replay_box_hash(const char *caption, const char *text) {
    // The newline keeps "ab" with "c" apart from "a" with "bc". Neither pointer may be null.
    std::string whole = std::string(caption) + "\n" + text;
    return replay::content_hash(whole.data(), whole.size());
}

} // namespace kit

void replay_set_state_source(ReplayStateSource source, ReplayPartName name) {
    kit::state_source = source;
    kit::part_name = name;
}

void replay_set_checkpoint_observer(std::function<void(int, bool)> observer) {
    kit::checkpoint_observer = std::move(observer);
}

bool replay_recording() {
    return kit::recorder_on();
}

bool replay_playing() {
    return kit::player_on();
}

// The backends are chosen again only after both directions have been stopped.
void replay_stop() {
    kit::recorder_stop();
    kit::player_stop();
    kit::choose_backends();
}
