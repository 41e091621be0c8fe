// Keys by their label on any layout, and the player's bindings over them.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/input/key_layout.h"
#include "platform/platform.h"

// A label found on a US key wins over the key's place: W's label where US has Z gives 0x11, the
// code of US W. A label that no US key carries, such as é, falls back to the place, here 0x03.
TEST(PlatformKeys, EachKeyAnswersForTheUsKeyWithItsLabel) {
    struct Case {
        const char *name;
        SDL_Keycode label;
        SDL_Scancode place;
        int scan_code;
    };
    const Case cases[] = {
        {"US Z", SDLK_z, SDL_SCANCODE_Z, KEY_Z},
        {"AZERTY Z where US has W", SDLK_z, SDL_SCANCODE_W, KEY_Z},
        {"AZERTY W where US has Z", SDLK_w, SDL_SCANCODE_Z, 0x11},
        {"AZERTY A where US has Q", SDLK_a, SDL_SCANCODE_Q, 0x1E},
        {"AZERTY M where US has ;", SDLK_m, SDL_SCANCODE_SEMICOLON, KEY_M},
        {"QWERTZ Z where US has Y", SDLK_z, SDL_SCANCODE_Y, KEY_Z},
        {"QWERTZ Y where US has Z", SDLK_y, SDL_SCANCODE_Z, 0x15},
        {"AZERTY comma where US has M", SDLK_COMMA, SDL_SCANCODE_M, 0x33},
        {"a label no US key has keeps its place", 0xE9 /* é */, SDL_SCANCODE_2, 0x03},
        {"arrows by place", SDLK_LEFT, SDL_SCANCODE_LEFT, KEY_LEFT},
        {"Enter by place", SDLK_RETURN, SDL_SCANCODE_RETURN, KEY_ENTER},
        {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KEY_PAUSE},
        {"digit", SDLK_0, SDL_SCANCODE_0, 0x0B},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kit::scan_code_by_label(c.label, c.place), c.scan_code) << c.name;
}

// Codes without a label, here 0 and 300 (past the 256 entries of a snapshot), give an empty string
// and not null.
TEST(PlatformKeys, LabelsNameTheKeys) {
    EXPECT_STREQ(key_label(KEY_Z), "Z");
    EXPECT_STREQ(key_label(30), "A");
    EXPECT_STREQ(key_label(KEY_LEFT), "Left");
    EXPECT_STREQ(key_label(0), "");
    EXPECT_STREQ(key_label(300), "");
}

// A bound key answers for the game's key in the snapshot and in is_key_down; the
// game's own key no longer does; two game keys may trade places.
TEST(PlatformKeys, BindingsStandUnderTheGameKeys) {
    headless_enable();
    struct Case {
        const char *name;
        int fire_left, move_right; // bindings of Z and Right
        std::vector<int> held;
        std::vector<int> down; // of Z, X, Left, Right, A
    };
    const Case cases[] = {
        {"usual", KEY_Z, KEY_RIGHT, {KEY_Z}, {1, 0, 0, 0, 0}},
        {"Z to A: A fires", 30, KEY_RIGHT, {30}, {1, 0, 0, 0, 1}},
        {"Z to A: Z does not", 30, KEY_RIGHT, {KEY_Z}, {0, 0, 0, 0, 0}},
        {"Z and Right trade: Z moves", KEY_RIGHT, KEY_Z, {KEY_Z}, {0, 0, 0, 1, 0}},
        {"Z and Right trade: Right fires", KEY_RIGHT, KEY_Z, {KEY_RIGHT}, {1, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Bindings outlive a case, so both are set every time. In the first trading case Z takes
        // Right while Right still holds itself: two game keys must be able to share a key for a
        // moment, or no trade could be made in two calls.
        ASSERT_EQ(set_key_binding(KEY_Z, c.fire_left), 0);
        ASSERT_EQ(set_key_binding(KEY_RIGHT, c.move_right), 0);
        headless_set_script([&](int, HeadlessInput &in) {
            in = HeadlessInput{};
            for (int k : c.held)
                in.keys[k] = 1;
        });
        // The script's held keys have to reach the snapshot before either way of asking is tried.
        process_messages();
        char keys[256];
        get_all_key_states(keys);
        // Same order as the down column. 30 is A, which still reads as held itself while it fires
        // for Z.
        const int asked[] = {KEY_Z, KEY_X, KEY_LEFT, KEY_RIGHT, 30};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(keys[asked[i]], c.down[i]) << asked[i];
            EXPECT_EQ(is_key_down(asked[i]), c.down[i]) << asked[i];
        }
        flip_screen();
    }
    // Bindings are shared by the whole process, so the usual ones are put back for the tests that
    // follow.
    set_key_binding(KEY_Z, KEY_Z);
    set_key_binding(KEY_RIGHT, KEY_RIGHT);
    EXPECT_EQ(set_key_binding(KEY_SPACE, 30), -1); // Space is no key the player binds
    EXPECT_EQ(set_key_binding(KEY_Z, 0), -1);
    headless_disable();
}
