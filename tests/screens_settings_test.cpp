// The settings menu: save, reset data, back and options, with the arrows and Enter.
#include "tests/screens_fixture.h"

using namespace screens_test;

namespace {

// Enter in pass 1, the paddle to the settings target in pass 60 and a shot in
// pass 62; the settings screen runs from pass 92 and is fully shown after 142.
constexpr int SETTINGS_PASS = 92;
// The fade begins at opacity 0 in pass 92 and gains 5 a pass, so 51 passes (92 to 142) bring it to
// 255. Keys already work during the fade: other tests here press them from SETTINGS_PASS + 1.
constexpr int SETTINGS_READY = 143;

// Only plans keys and mouse, so call it before run(). The shot climbs 4 a pass from 420, as in
// shot_y_after: fired in pass 62, it stands at 420 - 4 * 30 = 300 after pass 91, and the settings
// screen has its first pass in 92.
void go_to_settings(ScriptedGame &game) {
    game.press(KEY_ENTER, 1);
    // Two passes ahead of the shot, so that the paddle already stands under the target when Z
    // fires.
    game.mouse(60, 450, 300);
    game.press(KEY_Z, 62);
}

} // namespace

TEST(ScreensSettings, OpensWithTheCursorOnSaveAndTheItemsFadingIn) {
    ScriptedGame game;
    go_to_settings(game);
    int screen_before = -1;
    // The hook runs before the pass's own work, so it sees what pass 91 left: the screen had
    // already changed by then.
    game.at(SETTINGS_PASS, [&] { screen_before = loop.screen_state; });
    game.run(SETTINGS_PASS);
    EXPECT_EQ(screen_before, SCREEN_SETTINGS);
    // Background opaque before blending; the three items and the highlighted save.
    std::vector<LogEntry> pass_log;
    for (const LogEntry &e : headless_log())
        if (e.pass == SETTINGS_PASS && (e.kind == LogKind::image || e.kind == LogKind::blend))
            pass_log.push_back(e);
    // Background, blend on, four item pictures, blend off. The exact count guards the fixed
    // indexes below.
    ASSERT_EQ(pass_log.size(), 7u);
    EXPECT_EQ(pass_log[0].handle, asset.haikei01);
    EXPECT_EQ(pass_log[0].transparent, 0);
    EXPECT_EQ(pass_log[1].kind, LogKind::blend);
    EXPECT_EQ(pass_log[1].blend_opacity, 0);
    // Pairs of picture index in settei and y. The even indexes are the three plain items; index 1
    // is the highlighted save, drawn last at the same y as picture 0 so that it covers it.
    const int want[4][2] = {{0, 100}, {2, 200}, {4, 300}, {1, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pass_log[2 + i].handle, asset.settei[want[i][0]]);
        EXPECT_EQ(pass_log[2 + i].y, want[i][1]);
    }
    EXPECT_EQ(pass_log[6].blend_mode, 0);
}

TEST(ScreensSettings, DownDownEnterReturnsToTheTitleAsItWas) {
    ScriptedGame game;
    go_to_settings(game);
    game.press(KEY_DOWN, SETTINGS_READY);
    // The pass left free in between lets the key go up; presses in neighbouring passes would be
    // the same script as one longer hold.
    game.press(KEY_DOWN, SETTINGS_READY + 2);
    game.press(KEY_ENTER, SETTINGS_READY + 4);
    game.press(KEY_RIGHT, SETTINGS_READY + 14);
    std::map<int, int> paddle;
    // Stored under pass - 1 because the hook sees the state that the previous pass left.
    game.every_pass([&](int pass) { paddle[pass - 1] = loop.paddle_x; });
    game.run(SETTINGS_READY + 16);

    const int back_pass = SETTINGS_READY + 4;
    EXPECT_EQ(loop.screen_state, SCREEN_TITLE);
    EXPECT_TRUE(drawn_in(asset.haikei01, back_pass + 1));
    // The settings screen uses haikei01 as its background too, so this target picture is what
    // tells the title apart.
    EXPECT_TRUE(drawn_in(asset.aitemu01[2], back_pass + 1));
    // One start and no stop: the title's music plays on through the settings instead of beginning
    // again.
    EXPECT_EQ(entries(LogKind::music_play, asset.title_mid).size(), 1u);
    EXPECT_TRUE(entries(LogKind::music_stop, asset.title_mid).empty());
    // The title is at full strength at once.
    for (const LogEntry &e : headless_log_of(LogKind::blend))
        if (e.pass > back_pass && e.blend_mode == 1) {
            EXPECT_GE(e.blend_opacity, 255);
        }
    // The cursor value 2 stays in control_mode: the paddle waits for the player.
    EXPECT_EQ(paddle[back_pass + 9], paddle[back_pass]);
    // Right is held in SETTINGS_READY + 14, which is back_pass + 10, for a single step of 6
    // pixels.
    EXPECT_EQ(paddle[back_pass + 10], paddle[back_pass] + 6);
    EXPECT_EQ(entries(LogKind::sound, asset.koukaonn01).size(), 2u); // title, back
}

// Reset data asks first, "いいえ" the default: only "はい" wipes the progress.
TEST(ScreensSettings, DownEnterAsksBeforeItResets) {
    struct Case {
        const char *name;
        std::vector<int> answers; // queued; none: the default
        bool resets;
    };
    const Case cases[] = {
        {"Enter in the box takes the default, no", {}, false},
        {"no", {1}, false},
        {"yes", {0}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        go_to_settings(game);
        size_t boxes_before = 0;
        std::vector<int32_t> saved_before;
        // Changes the progress in memory only, after reading the file. A refused reset must
        // therefore keep these values and also leave the file as it was, which shows that it
        // doesn't save either.
        game.at(SETTINGS_PASS, [&] {
            boxes_before = message_boxes().size();
            saved_before = bytes_to_words(read_bytes(game.folder.data() / "save.pack"));
            progress.ball_stock = 3;
            progress.high_scores[4] = 999;
            progress.unlocked[7] = 1;
        });
        game.press(KEY_DOWN, SETTINGS_PASS + 1);
        game.press(KEY_ENTER, SETTINGS_PASS + 2);
        headless_queue_choices(c.answers);
        game.run(SETTINGS_PASS + 3);

        auto asked = headless_log_of(LogKind::choice_box);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].pass, SETTINGS_PASS + 2);
        EXPECT_EQ(asked[0].text, "初期化\nすべてのステージ、スコア、ボールの記録が消えます。"
                                 "データを初期化しますか？");
        EXPECT_EQ(asked[0].choices, (std::vector<std::string>{"はい", "いいえ"}));
        EXPECT_EQ(asked[0].x, 1); // "いいえ" is the default
        auto boxes = message_boxes();
        ASSERT_EQ(boxes.size(), boxes_before + (c.resets ? 1 : 0));
        auto saved = bytes_to_words(read_bytes(game.folder.data() / "save.pack"));
        // 103 words of 4 bytes, the progress record as it lies in memory: the ball stock in word
        // 0, the high scores from word 3.
        ASSERT_EQ(saved.size(), 103u);
        EXPECT_EQ(loop.screen_state, SCREEN_SETTINGS);
        if (!c.resets) {
            EXPECT_EQ(progress.ball_stock, 3);
            EXPECT_EQ(progress.high_scores[4], 999);
            EXPECT_EQ(progress.unlocked[7], 1);
            EXPECT_EQ(saved, saved_before);
            continue;
        }
        EXPECT_NE(boxes.back().find("データが初期化されました。"), std::string::npos);
        EXPECT_EQ(progress.ball_stock, 15);
        EXPECT_EQ(progress.high_scores[4], 0);
        EXPECT_EQ(progress.unlocked[7], 0);
        // A reset locks the other stage checked here but leaves the first one open, so that there
        // is something to play.
        EXPECT_EQ(progress.unlocked[0], 1);
        EXPECT_EQ(saved[0], 15);
        EXPECT_EQ(saved[3 + 4], 0);
    }
}

TEST(ScreensSettings, EnterOnSaveWritesTheFileWithItsBox) {
    ScriptedGame game;
    go_to_settings(game);
    // Set in memory one pass before Enter, so the file can hold 1234 only if the save wrote it.
    game.at(SETTINGS_PASS, [] { progress.high_scores[0] = 1234; });
    game.press(KEY_ENTER, SETTINGS_PASS + 1);
    game.run(SETTINGS_PASS + 2);

    EXPECT_NE(message_boxes().back().find("正常にセーブされました。"), std::string::npos);
    auto saved = bytes_to_words(read_bytes(game.folder.data() / "save.pack"));
    ASSERT_EQ(saved.size(), 103u);
    EXPECT_EQ(saved[3], 1234);
}

TEST(ScreensSettings, CursorMovesWithoutWrapAndEnterTakesTheItemAtPassStart) {
    struct Case {
        const char *name;
        std::vector<std::vector<int>> passes; // keys pressed in consecutive passes
        int cursor;
        int screen;
        const char *box; // last box shown, "" for none beyond start-up's
    };
    // Enter acts on the item the cursor stood on when the pass began, even if an arrow moves it in
    // that pass: Down with Enter on save saves and leaves the cursor at 1. Down and Up together
    // don't cancel out: from 1 the cursor ends at 0.
    const Case cases[] = {
        {"up on save stays", {{KEY_UP}}, 0, SCREEN_SETTINGS, ""},
        {"down down down reaches options, a fourth stops there",
         {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}},
         3,
         SCREEN_SETTINGS,
         ""},
        {"enter on options opens them",
         {{KEY_DOWN}, {KEY_DOWN}, {KEY_DOWN}, {KEY_ENTER}},
         3,
         SCREEN_OPTIONS,
         ""},
        {"down up returns to save", {{KEY_DOWN}, {KEY_UP}}, 0, SCREEN_SETTINGS, ""},
        {"down and up together on reset end on save",
         {{KEY_DOWN}, {KEY_DOWN, KEY_UP}},
         0,
         SCREEN_SETTINGS,
         ""},
        {"down with enter on save saves",
         {{KEY_DOWN, KEY_ENTER}},
         1,
         SCREEN_SETTINGS,
         "正常にセーブされました。"},
        {"down with enter on reset resets (when the player says yes)",
         {{KEY_DOWN}, {KEY_DOWN, KEY_ENTER}},
         2,
         SCREEN_SETTINGS,
         "データが初期化されました。"},
        {"up with enter on back goes back",
         {{KEY_DOWN}, {KEY_DOWN}, {KEY_UP, KEY_ENTER}},
         1,
         SCREEN_TITLE,
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        go_to_settings(game);
        int pass = SETTINGS_PASS + 1;
        for (const auto &keys : c.passes) {
            for (int key : keys)
                game.press(key, pass);
            // Each group of keys gets a free pass after it. After the loop, pass lies two beyond
            // the last press, which gives run() its end: one group is pressed in 93 and the run
            // stops after 95.
            pass += 2;
        }
        size_t boxes_before = 0;
        // Boxes shown before the settings screen opened are not counted against the case.
        game.at(SETTINGS_PASS, [&] { boxes_before = message_boxes().size(); });
        headless_queue_choices({0}); // "はい" where the reset asks
        game.run(pass);
        EXPECT_EQ(loop.screen_state, c.screen);
        // control_mode holds the cursor only while the settings screen is up, so the cursor value
        // in the rows that end on another screen goes unchecked.
        if (c.screen == SCREEN_SETTINGS) {
            EXPECT_EQ(loop.control_mode, c.cursor);
        }
        auto boxes = message_boxes();
        if (std::string(c.box).empty()) {
            EXPECT_EQ(boxes.size(), boxes_before);
        } else {
            ASSERT_EQ(boxes.size(), boxes_before + 1);
            EXPECT_NE(boxes.back().find(c.box), std::string::npos);
        }
    }
}
