// Gamepads: which keys a pad's buttons and stick hold in the key snapshot, and a
// virtual pad plugged in, played and pulled out under SDL's own joystick layer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/input/gamepad.h"
#include "tests/test_support.h"

namespace {

using namespace kit;

std::set<int> keys_down(const uint8_t keys[256]) {
    std::set<int> down;
    for (int k = 0; k < 256; ++k)
        if (keys[k]) down.insert(k);
    return down;
}

std::set<int> pad_keys(const PadState &pad) {
    uint8_t keys[256] = {};
    press_pad_keys(pad, keys);
    return keys_down(keys);
}

PadState with_buttons(std::initializer_list<PadButton> held, int stick_x = 0, int stick_y = 0) {
    PadState pad;
    for (PadButton b : held)
        pad.buttons[b] = true;
    pad.stick_x = stick_x;
    pad.stick_y = stick_y;
    return pad;
}

TEST(PadMapping, ButtonsAndStickHoldTheGamesKeys) {
    const int dz = pad_stick_dead_zone;
    struct Case {
        const char *what;
        PadState pad;
        std::set<int> keys;
    };
    const Case cases[] = {
        {"nothing held", with_buttons({}), {}},
        {"south", with_buttons({pad_south}), {KEY_Z}},
        {"east", with_buttons({pad_east}), {KEY_X}},
        {"start", with_buttons({pad_start}), {KEY_ENTER}},
        {"back", with_buttons({pad_back}), {KEY_SPACE}},
        {"d-pad up", with_buttons({pad_dpad_up}), {KEY_UP}},
        {"d-pad down", with_buttons({pad_dpad_down}), {KEY_DOWN}},
        {"d-pad left", with_buttons({pad_dpad_left}), {KEY_LEFT}},
        {"d-pad right", with_buttons({pad_dpad_right}), {KEY_RIGHT}},
        {"fire both while moving",
         with_buttons({pad_south, pad_east, pad_dpad_left}),
         {KEY_Z, KEY_X, KEY_LEFT}},
        {"stick full left", with_buttons({}, -32768, 0), {KEY_LEFT}},
        {"stick full right", with_buttons({}, 32767, 0), {KEY_RIGHT}},
        {"stick full up", with_buttons({}, 0, -32768), {KEY_UP}},
        {"stick full down", with_buttons({}, 0, 32767), {KEY_DOWN}},
        {"stick at the dead zone's edge", with_buttons({}, dz, -dz), {}},
        {"stick at the dead zone's other edge", with_buttons({}, -dz, dz), {}},
        {"stick just past the dead zone", with_buttons({}, dz + 1, -dz - 1), {KEY_RIGHT, KEY_UP}},
        {"stick just past the other way", with_buttons({}, -dz - 1, dz + 1), {KEY_LEFT, KEY_DOWN}},
        {"a worn stick resting off centre", with_buttons({}, 3000, -2500), {}},
        {"mostly right, a little up", with_buttons({}, 30000, -9000), {KEY_RIGHT}},
        {"d-pad and stick the same way are one key",
         with_buttons({pad_dpad_right}, 32767, 0),
         {KEY_RIGHT}},
        {"d-pad and stick opposite ways",
         with_buttons({pad_dpad_left}, 32767, 0),
         {KEY_LEFT, KEY_RIGHT}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pad_keys(c.pad), c.keys) << c.what;
}

TEST(PadMapping, EverythingHeldNeverQuitsAndTouchesNoOtherKey) {
    PadState all;
    for (bool &b : all.buttons)
        b = true;
    all.stick_x = -32768;
    all.stick_y = 32767;
    EXPECT_EQ(pad_keys(all), (std::set<int>{KEY_Z, KEY_X, KEY_ENTER, KEY_SPACE, KEY_UP, KEY_DOWN,
                                            KEY_LEFT, KEY_RIGHT}));
}

TEST(PadMapping, KeyboardKeysStayAndAKeyOnBothIsOneKey) {
    uint8_t keys[256] = {};
    keys[KEY_Z] = 1;      // Z on the keyboard too
    keys[KEY_ESCAPE] = 1; // the keyboard may still quit
    keys[KEY_UP] = 1;
    press_pad_keys(with_buttons({pad_south}, 32767, 0), keys);
    EXPECT_EQ(keys_down(keys), (std::set<int>{KEY_ESCAPE, KEY_Z, KEY_UP, KEY_RIGHT}));
    // Every byte is 0 or exactly 1: a key down on both is held, not "2".
    for (int k = 0; k < 256; ++k)
        EXPECT_LE(keys[k], 1) << k;
}

// The real SDL path with a virtual pad: plugged in while running, its buttons and
// stick read into the snapshot, a quick tap kept for the pass, pulled out again.
class VirtualPad : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pad layer needs no window: only SDL's joystick and event queue.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        start_pads();
    }
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        stop_pads();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // What the window does each pass: forget last pass's presses, take the events.
    void begin_pass() {
        pad_pass_begins();
        take_events();
    }
    void take_events() {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            pad_event(e);
    }
    std::set<int> snapshot() {
        uint8_t keys[256];
        std::memset(keys, 0, sizeof keys);
        sdl_pad_keys(keys);
        return keys_down(keys);
    }

    int plug_in() {
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (device < 0) return -1;
        take_events();
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        return device;
    }
    void set_button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0);
        SDL_GameControllerUpdate(); // the pad's new state reaches SDL as events
        take_events();
    }
    void set_axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick, a, Sint16(value));
        SDL_GameControllerUpdate();
        take_events();
    }

    int device = -1;
    SDL_Joystick *joystick = nullptr;
};

TEST_F(VirtualPad, PluggedInWhileRunningPlaysAndPullingItOutLetsGo) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game controller support";
    begin_pass();
    EXPECT_EQ(pads_open(), 0);
    if (plug_in() < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    ASSERT_EQ(pads_open(), 1);
    ASSERT_NE(joystick, nullptr);

    set_button(SDL_CONTROLLER_BUTTON_A, true);
    set_button(SDL_CONTROLLER_BUTTON_START, true);
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(snapshot(), (std::set<int>{KEY_Z, KEY_ENTER, KEY_RIGHT}));

    // Buttons the game does not use stay silent; Guide does not quit.
    begin_pass();
    set_button(SDL_CONTROLLER_BUTTON_A, false);
    set_button(SDL_CONTROLLER_BUTTON_START, false);
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    set_button(SDL_CONTROLLER_BUTTON_GUIDE, true);
    set_button(SDL_CONTROLLER_BUTTON_Y, true);
    set_axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    begin_pass();
    EXPECT_EQ(snapshot(), std::set<int>{});

    // Pulled out with B held: the key lets go with the pad.
    set_button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(snapshot(), std::set<int>{KEY_X});
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    device = -1;
    begin_pass();
    EXPECT_EQ(pads_open(), 0);
    EXPECT_EQ(snapshot(), std::set<int>{});

    // And plugged in again, it plays again.
    ASSERT_GE(plug_in(), 0);
    EXPECT_EQ(pads_open(), 1);
    set_button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_EQ(snapshot(), std::set<int>{KEY_DOWN});
}

TEST_F(VirtualPad, AButtonTappedWithinOnePassCountsForThatPass) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game controller support";
    if (plug_in() < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    begin_pass();
    set_button(SDL_CONTROLLER_BUTTON_BACK, true);
    set_button(SDL_CONTROLLER_BUTTON_BACK, false);
    EXPECT_EQ(snapshot(), std::set<int>{KEY_SPACE});
    begin_pass();
    EXPECT_EQ(snapshot(), std::set<int>{});
}

} // namespace
