// The replay's place among the backends: while a game is recorded or played back,
// the chosen set is wrapped by the recorder (recorder.cpp) or the player
// (player.cpp); a scripted player's input (--autoplay) is one more wrapping of
// the input, under the recorder, so a recording holds what it answered.
#include "platform/backends.h"
#include "platform/replay.h"
#include "platform/replay/replay_session.h"

namespace kit {

namespace {

ReplayInputOverride input_override = nullptr;

struct OverriddenInput : InputBackend {
    InputBackend *inner = nullptr;
    void key_states(uint8_t keys[256]) override {
        inner->key_states(keys);
        input_override(keys, nullptr, nullptr);
    }
    int key_down(int scan_code) override { return inner->key_down(scan_code); }
    void mouse_position(int &x, int &y) override {
        inner->mouse_position(x, y);
        input_override(nullptr, &x, &y);
    }
    int mouse_buttons() override { return inner->mouse_buttons(); }
    void show_cursor(bool visible) override { inner->show_cursor(visible); }
    void close() override { inner->close(); }
};

OverriddenInput overridden_input;

} // namespace

bool replay_wraps() {
    return recorder_on() || player_on() || input_override != nullptr;
}

Backends replay_around(const Backends &base) {
    Backends set = base;
    // A playback answers from the recording, whatever a script would have done.
    if (input_override && !player_on()) {
        overridden_input.inner = base.input;
        set.input = &overridden_input;
    }
    if (recorder_on()) return recording_around(set);
    if (player_on()) return playback_around(set);
    return set;
}

} // namespace kit

void replay_set_input_override(ReplayInputOverride override_with) {
    kit::input_override = override_with;
    kit::choose_backends();
}
