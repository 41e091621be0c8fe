// The stage select: the strip, the texts of the centred stage, the targets and
// the frame that starts a stage.
#include "tests/screens_fixture.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "play/ball_pool.h"
#include "play/run_state.h"
#include "tests/play_fixture.h"

using namespace screens_test;

namespace {

constexpr int READY = SELECT_READY_PASS;

std::vector<std::string> texts_in(int pass) {
    std::vector<std::string> out;
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.pass == pass) out.push_back(e.text);
    return out;
}

void unlock_all(ScriptedGame &game) {
    game.at(READY - 1, [] {
        for (int &flag : progress.unlocked)
            flag = 1;
    });
}

std::vector<int32_t> sample_grid(int seed) {
    std::vector<int32_t> grid = empty_grid();
    for (int c = 1; c < 18; ++c)
        grid[cell_index(c, 3)] = (c + seed) % 10; // plain blocks
    return grid;
}

} // namespace

TEST(ScreensStageSelect, EntryFromTheTitleShowsStageOneWithItsTexts) {
    ScriptedGame game;
    go_to_stage_select(game);
    game.run(SELECT_ENTERED_PASS + 1);
    const int pass = SELECT_ENTERED_PASS + 1;
    EXPECT_EQ(entries(LogKind::music_play, asset.fil_mid).size(), 1u);
    EXPECT_EQ(texts_in(pass),
              (std::vector<std::string>{"ハイスコア 0", "総合ベスト 0",
                                        "このステージは解放されています", "残りの玉の数 15個"}));
    for (const LogEntry &e : headless_log_of(LogKind::text)) {
        if (e.pass != pass) continue;
        EXPECT_EQ(e.x, 180);
        bool white = e.text == "このステージは解放されています" || e.text == "残りの玉の数 15個";
        ColorValue want = white ? make_color(255, 255, 255) : make_color(255, 0, 0);
        EXPECT_EQ(e.colour, want) << e.text;
    }
    // The 50 icons from x 270 on, 110 apart, then the frame and four targets.
    std::vector<LogEntry> icons;
    for (const LogEntry &e : headless_log())
        if (e.pass == pass && e.kind == LogKind::image) icons.push_back(e);
    ImageHandle last_icon = asset.sutezi150[49];
    auto at = std::find_if(icons.begin(), icons.end(),
                           [&](const LogEntry &e) { return e.handle == asset.sutezi150[0]; });
    ASSERT_NE(at, icons.end());
    for (int n = 1; n <= 50; ++n, ++at) {
        ASSERT_EQ(at->handle, asset.sutezi150[n - 1]);
        EXPECT_EQ(at->x, 270 + 110 * (n - 1));
        EXPECT_EQ(at->y, 60);
    }
    EXPECT_EQ(std::prev(at)->handle, last_icon);
    const int targets[5][3] = {
        {4, 270, 60}, {5, 80, 250}, {6, 460, 250}, {0, 190, 310}, {1, 350, 310}};
    for (const auto &t : targets) {
        ASSERT_NE(at, icons.end());
        EXPECT_EQ(at->handle, asset.aitemu01[t[0]]);
        EXPECT_EQ(at->x, t[1]);
        EXPECT_EQ(at->y, t[2]);
        ++at;
    }
}

TEST(ScreensStageSelect, LockedStageTextsShowItsScoresAndLock) {
    ScriptedGame game;
    go_to_stage_select(game);
    game.at(READY - 1, [] {
        progress.high_scores[1] = 321;
        progress.overall_best = 4567;
        progress.unlocked[1] = 2; // anything but 1 locks
        menu.stage_scroll = centred_scroll_of(2);
    });
    game.run(READY);
    EXPECT_EQ(texts_in(READY),
              (std::vector<std::string>{"ハイスコア 321", "総合ベスト 4567",
                                        "このステージは解放されていません", "残りの玉の数 15個"}));
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.text == "このステージは解放されていません") {
            EXPECT_EQ(e.colour, make_color(255, 0, 0));
        }
}

TEST(ScreensStageSelect, HeldUpSlidesTenPixelsAPassAndGlidesToTheNextStage) {
    ScriptedGame game;
    go_to_stage_select(game);
    std::map<int, int> scroll;
    game.every_pass([&](int pass) { scroll[pass - 1] = menu.stage_scroll; });
    game.hold(KEY_UP, READY, READY + 2);
    game.run(READY + 40);

    EXPECT_EQ(scroll[READY - 1], 270);
    EXPECT_EQ(scroll[READY], 260);
    EXPECT_EQ(scroll[READY + 1], 250);
    EXPECT_EQ(scroll[READY + 2], 240);
    EXPECT_EQ(scroll[READY + 3], 235); // let go: 5 a pass
    EXPECT_EQ(scroll[READY + 17], 165);
    EXPECT_EQ(scroll[READY + 18], 160); // stage 2 centred
    EXPECT_EQ(scroll[READY + 39], 160);
    EXPECT_EQ(menu.scroll_direction, 1);
}

TEST(ScreensStageSelect, OnePassTapMovesExactlyOneStageAndTextsWaitForIt) {
    struct Case {
        int key;
        int start_stage;
        int end_stage;
    };
    for (Case c : {Case{KEY_UP, 1, 2}, Case{KEY_DOWN, 7, 6}}) {
        SCOPED_TRACE(c.key);
        ScriptedGame game;
        go_to_stage_select(game);
        game.at(READY - 1, [&] { menu.stage_scroll = centred_scroll_of(c.start_stage); });
        game.press(c.key, READY);
        game.run(READY + 40);
        EXPECT_EQ(menu.stage_scroll, centred_scroll_of(c.end_stage));
        // Texts in the pass that began aligned, none while sliding, back once aligned.
        std::vector<LogEntry> stage_texts;
        for (const LogEntry &e : headless_log_of(LogKind::text))
            if (e.text.rfind("残りの玉の数", 0) != 0) stage_texts.push_back(e); // always shown
        std::vector<int> text_passes = passes_of(stage_texts);
        EXPECT_TRUE(std::count(text_passes.begin(), text_passes.end(), READY));
        for (int p = READY + 1; p <= READY + 21; ++p)
            EXPECT_EQ(int(std::count(text_passes.begin(), text_passes.end(), p)),
                      p == READY + 21 ? 1 : 0)
                << p;
    }
}

TEST(ScreensStageSelect, StripStopsAtStagesOneAndFifty) {
    ScriptedGame game;
    go_to_stage_select(game);
    std::map<int, int> scroll;
    game.every_pass([&](int pass) { scroll[pass - 1] = menu.stage_scroll; });
    game.hold(KEY_DOWN, READY, READY + 5); // already at stage 1
    game.hold(KEY_UP, READY + 10, READY + 560);
    game.run(READY + 600);
    for (int p = READY; p <= READY + 9; ++p)
        EXPECT_EQ(scroll[p], STRIP_FIRST) << p;
    EXPECT_EQ(scroll[READY + 548], STRIP_LAST);
    EXPECT_EQ(scroll[READY + 560], STRIP_LAST);
    EXPECT_EQ(menu.stage_scroll, STRIP_LAST);
    // Stage 50 under the frame, with its texts.
    EXPECT_EQ(draws_of(asset.sutezi150[49]).back().x, 270);
    EXPECT_EQ(texts_in(READY + 600).size(), 4u); // and the ball stock
}

// Brings the paddle under x with the mouse, then fires.
void shoot_at(ScriptedGame &game, int x, int fire_pass) {
    game.mouse(fire_pass - 2, x, 300);
    game.press(KEY_Z, fire_pass);
}

TEST(ScreensStageSelect, FrameShotStartsTheCentredUnlockedStageInTheSamePass) {
    ScriptedGame game;
    go_to_stage_select(game);
    write_stage_file(catalogue_path(game.folder, 1), sample_grid(1));
    shoot_at(game, 300, READY + 2);
    int screen_after = -1;
    game.at(READY + 200, [&] { screen_after = loop.screen_state; });
    game.run(READY + 200);

    EXPECT_EQ(screen_after, SCREEN_STAGE_RUN);
    EXPECT_EQ(run.run_stage, 1);
    EXPECT_EQ(run.run_speed, 1);
    EXPECT_EQ(run.run_half_width, 50);
    auto grid = sample_grid(1);
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), stages.play_grid));
    // The frame is reached at y 100, and play's first frame is drawn in that pass.
    auto stops = entries(LogKind::music_stop, asset.fil_mid);
    ASSERT_FALSE(stops.empty());
    const int start_pass = stops[0].pass;
    EXPECT_EQ(shot_y_after(READY + 2, start_pass), 100);
    EXPECT_TRUE(drawn_in(asset.sutezi1_5, start_pass));
}

TEST(ScreensStageSelect, CatalogueValuesReachTheRun) {
    struct Case {
        int stage, speed, half_width;
    };
    for (Case c : {Case{2, 2, 50}, Case{6, 2, 45}, Case{15, 2, 35}, Case{20, 2, 30},
                   Case{26, 3, 25}, Case{31, 3, 22}, Case{41, 4, 22}, Case{50, 4, 15}}) {
        SCOPED_TRACE(c.stage);
        ScriptedGame game;
        go_to_stage_select(game);
        unlock_all(game);
        game.at(READY - 1, [&] { menu.stage_scroll = centred_scroll_of(c.stage); });
        write_stage_file(catalogue_path(game.folder, c.stage), sample_grid(c.stage));
        shoot_at(game, 300, READY + 2);
        game.run(READY + 2 + 79); // the pass the shot reaches the frame
        EXPECT_EQ(run.run_stage, c.stage);
        EXPECT_EQ(run.run_speed, c.speed);
        EXPECT_EQ(run.run_half_width, c.half_width);
        auto grid = sample_grid(c.stage);
        EXPECT_TRUE(std::equal(grid.begin(), grid.end(), stages.play_grid));
    }
}

TEST(ScreensStageSelect, FrameShotDoesNothingOnALockedStageOrASlidingStrip) {
    struct Case {
        const char *name;
        bool unlocked;
        int tap_after_fire; // -1: no tap
        int screen;
        int stage; // centred at the end
    };
    // A shot fired in pass F crosses the frame's band in passes F+79..F+89. A tap
    // of Up in pass T leaves the strip sliding in passes T..T+19, aligned at T+20.
    const Case cases[] = {
        {"locked stage", false, -1, SCREEN_STAGE_SELECT, 1},
        {"strip sliding all through", true, 75, SCREEN_STAGE_SELECT, 2},
        {"strip comes to rest in time", true, 60, SCREEN_STAGE_RUN, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        go_to_stage_select(game);
        const int fire = READY + 2;
        if (c.unlocked) {
            unlock_all(game);
        } else {
            game.at(READY - 1, [] { progress.unlocked[0] = 0; });
        }
        write_stage_file(catalogue_path(game.folder, 1), sample_grid(1));
        write_stage_file(catalogue_path(game.folder, 2), sample_grid(2));
        shoot_at(game, 300, fire);
        if (c.tap_after_fire >= 0) game.press(KEY_UP, fire + c.tap_after_fire);
        int screen_after = -1;
        game.at(fire + 120, [&] { screen_after = loop.screen_state; });
        game.run(fire + 120);
        EXPECT_EQ(screen_after, c.screen);
        if (c.screen == SCREEN_STAGE_SELECT) {
            EXPECT_EQ(menu.stage_scroll, centred_scroll_of(c.stage));
            // The shot flew on to the top.
            EXPECT_EQ(draws_of(asset.tamat[0]).back().y, -8);
        } else {
            EXPECT_EQ(run.run_stage, c.stage);
        }
    }
}

TEST(ScreensStageSelect, ShotDuringTheFadeInHitsNothing) {
    // The paddle comes from the title at x 200, under the test play target; no
    // su01.pack exists, so a hit would show the missing-stage box.
    ScriptedGame game;
    go_to_stage_select(game);
    // (In the first pass the title's spent shot is still ending: Z is lost there.)
    const int fire = SELECT_ENTERED_PASS + 2;
    game.press(KEY_Z, fire);
    int exit_code = game.run(fire + 120);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    int flight = 0;
    for (const LogEntry &e : draws_of(asset.tamat[0]))
        flight += e.pass >= fire;
    EXPECT_EQ(flight, 108);
    EXPECT_EQ(menu.menu_shot_x, 200);
    for (const std::string &box : message_boxes())
        EXPECT_EQ(box.find("テストプレイ"), std::string::npos) << box;
}

TEST(ScreensStageSelect, SaveTargetWritesTheFileAndTheScreenGoesOn) {
    ScriptedGame game;
    go_to_stage_select(game);
    size_t boxes_before = 0;
    game.at(READY, [&] {
        boxes_before = message_boxes().size();
        progress.high_scores[9] = 777;
        progress.unlocked[3] = 1;
    });
    shoot_at(game, 500, READY + 2);
    game.run(READY + 120);

    auto boxes = message_boxes();
    ASSERT_EQ(boxes.size(), boxes_before + 1);
    EXPECT_NE(boxes.back().find("正常にセーブされました。"), std::string::npos);
    auto saved = read_bytes(game.folder.data() / "save.pack");
    ASSERT_EQ(saved.size(), 412u);
    const uint8_t *record = reinterpret_cast<const uint8_t *>(&progress);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), record));
    EXPECT_EQ(bytes_to_words(saved)[3 + 9], 777);
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_SELECT);
    EXPECT_EQ(entries(LogKind::sound, asset.koukaonn01).size(), 2u);
    EXPECT_EQ(headless_music_playing(), asset.fil_mid);
}

TEST(ScreensStageSelect, BackTargetReturnsToTheTitleFadingIn) {
    ScriptedGame game;
    go_to_stage_select(game);
    shoot_at(game, 120, READY + 2);
    game.run(READY + 120);
    EXPECT_EQ(loop.screen_state, SCREEN_TITLE);
    ASSERT_EQ(entries(LogKind::music_stop, asset.fil_mid).size(), 1u);
    const int back_pass = entries(LogKind::music_stop, asset.fil_mid)[0].pass;
    EXPECT_EQ(shot_y_after(READY + 2, back_pass), 288); // first y at or below 290
    auto titles = entries(LogKind::music_play, asset.title_mid);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1].pass, back_pass + 1);
}

TEST(ScreensStageSelect, EditorTargetClearsTheEditorGridEveryTime) {
    ScriptedGame game;
    go_to_stage_select(game);
    game.at(READY, [] {
        for (int &cell : stages.editor.editor_grid)
            cell = 7;
    });
    shoot_at(game, 400, READY + 2);
    int fade_before = -1;
    game.at(READY + 2, [&] { fade_before = loop.fade_level; });
    game.run(READY + 120);
    EXPECT_EQ(loop.screen_state, SCREEN_EDITOR);
    for (int cell : stages.editor.editor_grid)
        ASSERT_EQ(cell, -1);
    EXPECT_EQ(loop.music_started, 1);
    EXPECT_GE(loop.fade_level, fade_before);
    EXPECT_EQ(entries(LogKind::music_stop, asset.fil_mid).size(), 1u);
    EXPECT_TRUE(headless_cursor_visible());
}

void write_user_stage(const GameFolder &folder, int speed, int half_width) {
    std::vector<int32_t> words = sample_grid(5);
    words.push_back(speed);
    words.push_back(half_width);
    write_bytes(folder.data() / "su01.pack", words_to_bytes(words));
}

// The shot from paddle_x 200 reaches the test play target (y 348) in this pass.
constexpr int TEST_PLAY_START = READY + 2 + 17;

TEST(ScreensStageSelect, TestPlayRunsTheUserStage) {
    ScriptedGame game;
    go_to_stage_select(game);
    write_user_stage(game.folder, 3, 60);
    shoot_at(game, 200, READY + 2);
    game.run(READY + 120);

    EXPECT_EQ(loop.screen_state, SCREEN_TEST_PLAY);
    auto grid = sample_grid(5);
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), stages.play_grid));
    EXPECT_TRUE(std::equal(grid.begin(), grid.end(), stages.user_stage_buffer.grid));
    EXPECT_EQ(run.run_stage, 100);
    EXPECT_EQ(headless_music_playing(), -1);
    // Two choice sounds (the target, then the run's start) and fil.mid stopped,
    // with the first test-play frame drawn in the same pass.
    auto sounds = entries(LogKind::sound, asset.koukaonn01);
    ASSERT_EQ(sounds.size(), 3u); // the title's, then these two
    EXPECT_EQ(sounds[1].pass, TEST_PLAY_START);
    EXPECT_EQ(sounds[2].pass, TEST_PLAY_START);
    for (const LogEntry &stop : entries(LogKind::music_stop, asset.fil_mid)) {
        EXPECT_EQ(stop.pass, TEST_PLAY_START);
    }
    EXPECT_TRUE(drawn_in(asset.eee, TEST_PLAY_START));
}

TEST(ScreensStageSelect, TestPlayRunsOnTheUserStageSettingsLeavingThemAsSaved) {
    struct Case {
        int speed, half_width;         // in the file
        int run_speed, run_half_width; // as read, brought into the editor's ranges
    };
    for (Case c : {Case{3, 60, 3, 60}, Case{1, 0, 1, 0}, Case{9, 250, 7, 190}}) {
        SCOPED_TRACE(c.speed);
        ScriptedGame game;
        go_to_stage_select(game);
        write_user_stage(game.folder, c.speed, c.half_width);
        shoot_at(game, 200, READY + 2);
        game.run(TEST_PLAY_START); // before play has changed anything
        ASSERT_EQ(loop.screen_state, SCREEN_TEST_PLAY);
        EXPECT_EQ(run.run_speed, c.run_speed);
        EXPECT_EQ(run.run_half_width, c.run_half_width);
        EXPECT_EQ(stages.user_stage_buffer.speed, c.run_speed);
        EXPECT_EQ(stages.user_stage_buffer.half_width, c.run_half_width);
        EXPECT_EQ(loop.fade_level, 5); // play's first frame has begun the fade-in
    }
}

// The speed and paddle blocks work in test play as in any run, on the run's own
// copy of the user stage's values: the next passes' balls and paddle change, the
// saved stage and the editor's settings do not.
TEST(ScreensStageSelect, SpeedAndPaddleBlocksInTestPlayLeaveTheSavedStageAlone) {
    ScriptedGame game;
    go_to_stage_select(game);
    std::vector<int32_t> words = empty_grid();
    words[cell_index(4, 4)] = 49;  // speed-up block at (100, 100)
    words[cell_index(10, 4)] = 45; // widener at (250, 100)
    words[cell_index(16, 1)] = 0;  // keeps the stage from counting as cleared
    words.push_back(2);
    words.push_back(50);
    write_bytes(game.folder.data() / "su01.pack", words_to_bytes(words));
    shoot_at(game, 200, READY + 2);

    const int start = TEST_PLAY_START;
    // A ball that the ball pass takes into the block's bottom face band.
    game.at(start + 2, [] { play_test::place_ball(0, 108, 125, 2, 0); });
    int speed_after_hit = 0, x_before = 0, step = 0;
    game.at(start + 3, [&] {
        speed_after_hit = run.run_speed;
        x_before = ball_pool.x[0];
    });
    game.at(start + 4, [&] { step = ball_pool.x[0] - x_before; });
    game.at(start + 5, [] { play_test::place_ball(1, 257, 126, 2, 0); }); // at speed 3
    int half_width_after_hit = 0;
    game.at(start + 6, [&] { half_width_after_hit = run.run_half_width; });
    game.run(start + 7);

    ASSERT_EQ(loop.screen_state, SCREEN_TEST_PLAY);
    EXPECT_EQ(speed_after_hit, 3);
    EXPECT_EQ(step, 3) << "the ball moves at the new speed from the next pass";
    EXPECT_EQ(half_width_after_hit, 55);
    std::vector<int> caps;
    for (const LogEntry &e : draws_of(asset.tamat[2]))
        if (e.pass == start + 6) caps.push_back(e.x);
    EXPECT_EQ(caps, (std::vector<int>{200 + 55, 200 - 55})) << "the next pass's paddle";
    EXPECT_EQ(stages.user_stage_buffer.speed, 2);
    EXPECT_EQ(stages.user_stage_buffer.half_width, 50);
    EXPECT_EQ(read_bytes(game.folder.data() / "su01.pack"), words_to_bytes(words));
}

// A missing catalogue stage is a damaged installation: the program ends.
TEST(ScreensStageSelect, MissingStageFileEndsTheGameWithTheDamagedDataBox) {
    ScriptedGame game;
    go_to_stage_select(game);
    shoot_at(game, 300, READY + 2);
    int last_pass = 0;
    game.every_pass([&](int pass) { last_pass = pass; });
    int exit_code = game.run(READY + 200);
    EXPECT_EQ(exit_code, 1);
    EXPECT_EQ(last_pass, READY + 2 + 79); // the pass the shot reaches the frame
    auto boxes = headless_log_of(LogKind::message_box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text,
              "エラー\nプログラムデータが破損しているか、プログラムデータが存在しません。"
              "もう一度ダウンロードしなおしてください。 ゾルテカを終了します。");
    EXPECT_EQ(boxes.back().pass, last_pass);
}

// A missing user stage is only a stage not made yet: the player is told how to
// make one, and the stage select goes on as if the shot had missed.
TEST(ScreensStageSelect, MissingUserStageTellsHowToMakeOneAndTheSelectGoesOn) {
    ScriptedGame game;
    go_to_stage_select(game);
    write_stage_file(catalogue_path(game.folder, 1), sample_grid(1));
    // A second shot, long after the box, starts stage 1: the screen still answers.
    shoot_at(game, 200, READY + 2);
    ProgressRecord before{};
    game.at(READY, [&] { before = progress; });
    struct Seen {
        int screen, fade, music_started;
    };
    std::map<int, Seen> seen; // the state each pass left
    game.every_pass([&](int pass) {
        seen[pass - 1] = {loop.screen_state, loop.fade_level, loop.music_started};
    });
    shoot_at(game, 300, READY + 150);
    game.run(READY + 150 + 79 + 1);

    const int hit = TEST_PLAY_START;
    auto boxes = headless_log_of(LogKind::message_box);
    ASSERT_EQ(boxes.size(), 1u); // a first start shows none of its own
    EXPECT_EQ(boxes[0].text, "テストプレイ\nユーザーステージがありません。"
                             "ステージエディタで作ってセーブしてください。");
    EXPECT_EQ(boxes[0].pass, hit);
    for (int p = hit; p < READY + 150 + 79; ++p) {
        ASSERT_EQ(seen[p].screen, SCREEN_STAGE_SELECT) << p;
        ASSERT_EQ(seen[p].fade, 255) << p;
        ASSERT_EQ(seen[p].music_started, 1) << p;
    }
    // The shot is spent on the target: drawn once more, then gone.
    EXPECT_EQ(shot_y_after(READY + 2, hit), 348);
    int shot_draws_after = 0;
    for (const LogEntry &e : draws_of(asset.tamat[0]))
        shot_draws_after += e.pass > hit && e.pass < READY + 150;
    EXPECT_EQ(shot_draws_after, 1);
    // No run began: no start sound, the select music never stopped, nothing lost.
    for (const LogEntry &sound : entries(LogKind::sound, asset.koukaonn01))
        EXPECT_TRUE(sound.pass < hit || sound.pass >= READY + 150) << sound.pass;
    for (const LogEntry &stop : entries(LogKind::music_stop, asset.fil_mid))
        EXPECT_GE(stop.pass, READY + 150 + 79);
    EXPECT_EQ(std::memcmp(&before, &progress, sizeof before), 0);
    // And the screen still works: the later shot starts stage 1.
    EXPECT_EQ(loop.screen_state, SCREEN_STAGE_RUN);
    EXPECT_EQ(run.run_stage, 1);
}

// A stage still locked carries a padlock on its icon, drawn over it in the same
// pass; an open stage's icon is left as it is. Only icons on the screen get one.
TEST(ScreensStageSelect, LockedStagesShowALockOnTheStrip) {
    ScriptedGame game;
    go_to_stage_select(game);
    game.at(READY - 1, [] {
        std::fill(std::begin(progress.unlocked), std::end(progress.unlocked), 0);
        progress.unlocked[0] = 1;
        progress.unlocked[2] = 1; // open, with a locked one before it
    });
    game.run(READY);
    std::map<int, int> plates; // icon x -> lock plates drawn on it
    for (const LogEntry &e : headless_log_of(LogKind::box))
        if (e.pass == READY && e.transparent == 1 && e.x2 - e.x == 32 && e.y == 67)
            ++plates[e.x - 58];
    // Icons at 270 (stage 1), 380 (2), 490 (3), 600 (4); stage 5 at 710 is off screen.
    EXPECT_EQ(plates, (std::map<int, int>{{380, 1}, {600, 1}}));
    // The padlock is drawn after its icon, so it shows over it.
    const std::vector<LogEntry> &log = headless_log();
    size_t icon = 0, lock = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].pass != READY) continue;
        if (log[i].kind == LogKind::image && log[i].handle == asset.sutezi150[1]) icon = i;
        if (log[i].kind == LogKind::box && log[i].x == 380 + 58 && lock == 0) lock = i;
    }
    EXPECT_GT(lock, icon);
    EXPECT_EQ(headless_pixel(380 + 69, 60 + 36), 0xFFFFC62Eu); // the padlock's gold body
    // Right of the icon's "STAGE" and area name (x 12 to 52 of the icon): no box of
    // the padlock reaches into them.
    for (const LogEntry &e : headless_log_of(LogKind::box))
        if (e.pass == READY && e.x >= 380 && e.x < 480) {
            EXPECT_GE(e.x, 380 + 56);
        }
}

// The ball stock is in sight on the stage select, centred stage or not.
TEST(ScreensStageSelect, TheBallStockIsShown) {
    ScriptedGame game;
    go_to_stage_select(game);
    game.at(READY - 1, [] { progress.ball_stock = 23; });
    game.hold(KEY_UP, READY, READY); // sliding: the centred stage's texts are gone
    game.run(READY + 1);
    std::vector<std::string> texts;
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.pass == READY + 1) texts.push_back(e.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "残りの玉の数 23個"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "総合ベスト 0"), texts.end());
}
