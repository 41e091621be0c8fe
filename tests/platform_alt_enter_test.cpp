// Alt+Enter is the window's full-screen switch. An Enter that went down while Alt
// was held stays unseen by the game until it is released, whichever key the
// player lets go of first (most let go of Alt first); an Enter pressed on its own
// is the game's, Alt or not.
#include "tests/screens_fixture.h"

using namespace screens_test;

namespace {

const int LEFT_ALT = scan_code_for_key_name("Left Alt");
const int RIGHT_ALT = scan_code_for_key_name("Right Alt");

} // namespace

// The kit's key snapshot and live key state, pass by pass, as the player's keys go.
TEST(PlatformAltEnter, AnEnterThatWentDownWithAltIsHiddenUntilReleased) {
    ASSERT_NE(LEFT_ALT, 0);
    ASSERT_NE(RIGHT_ALT, 0);
    struct Step {
        bool alt, enter;
    };
    struct Case {
        const char *name;
        int alt_key;
        std::vector<Step> steps;
        std::vector<int> seen; // Enter as the game sees it, per pass
    };
    const Case cases[] = {
        {"alt up first, enter still held",
         LEFT_ALT,
         {{true, false}, {true, true}, {false, true}, {false, true}, {false, false}, {false, true}},
         {0, 0, 0, 0, 0, 1}},
        {"enter up first",
         LEFT_ALT,
         {{true, false}, {true, true}, {true, false}, {false, false}},
         {0, 0, 0, 0}},
        {"both in one pass", LEFT_ALT, {{true, true}, {false, true}, {false, false}}, {0, 0, 0}},
        {"right alt",
         RIGHT_ALT,
         {{true, true}, {false, true}, {false, false}, {false, true}},
         {0, 0, 0, 1}},
        {"enter first, alt after",
         LEFT_ALT,
         {{false, true}, {true, true}, {false, true}},
         {1, 1, 1}},
        {"enter alone", LEFT_ALT, {{false, true}, {false, false}, {false, true}}, {1, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_game();
        headless_set_script([&](int pass, HeadlessInput &in) {
            const Step &s = c.steps[size_t(pass - 1)];
            in.keys[c.alt_key] = s.alt;
            in.keys[KEY_ENTER] = s.enter;
        });
        ASSERT_EQ(kit_init(), 0);
        std::vector<int> seen, live;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            process_messages();
            live.push_back(is_key_down(KEY_ENTER)); // may run ahead of the snapshot
            char keys[256];
            get_all_key_states(keys);
            seen.push_back(keys[KEY_ENTER]);
            flip_screen();
        }
        kit_end();
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(live, c.seen);
    }
}

// The reproduction: on the settings screen with the cursor on reset data, Alt+Enter
// with Alt let go first. Nothing is chosen: no question, no reset. A plain Enter
// afterwards is the game's again.
TEST(PlatformAltEnter, AltEnterOnTheSettingsResetItemChoosesNothing) {
    ScriptedGame game;
    game.press(KEY_ENTER, 1);
    game.mouse(60, 450, 300); // the title's settings target
    game.press(KEY_Z, 62);
    game.press(KEY_DOWN, 145); // the cursor to reset data
    game.hold(LEFT_ALT, 150, 153);
    game.hold(KEY_ENTER, 152, 160);
    game.press(KEY_ENTER, 170);
    game.at(92, [] {
        progress.ball_stock = 9;
        progress.overall_best = 777;
    });
    int asked_by = -1;
    game.at(169, [&] { asked_by = int(headless_log_of(LogKind::choice_box).size()); });
    game.run(171);
    EXPECT_EQ(loop.screen_state, SCREEN_SETTINGS);
    EXPECT_EQ(loop.control_mode, 1);
    EXPECT_EQ(asked_by, 0);
    auto asked = headless_log_of(LogKind::choice_box);
    ASSERT_EQ(asked.size(), 1u); // the plain Enter of pass 170, answered no
    EXPECT_EQ(asked[0].pass, 170);
    EXPECT_EQ(progress.ball_stock, 9);
    EXPECT_EQ(progress.overall_best, 777);
}

// At the opening, Alt+Enter does not skip it; Enter alone does.
TEST(PlatformAltEnter, AltEnterDoesNotSkipTheOpening) {
    ScriptedGame game;
    game.hold(LEFT_ALT, 1, 2);
    game.hold(KEY_ENTER, 2, 8);
    int screen_after_alt_enter = -1;
    game.at(10, [&] { screen_after_alt_enter = loop.screen_state; });
    game.press(KEY_ENTER, 12);
    game.run(12);
    EXPECT_EQ(screen_after_alt_enter, SCREEN_OPENING);
    EXPECT_EQ(loop.screen_state, SCREEN_TITLE);
}
