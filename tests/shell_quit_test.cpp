// Leaving the game: with progress unsaved, Escape and the window's close button
// ask first (save and quit, quit without saving, back to the game); with nothing
// unsaved they end at once; an end from outside never asks. Driven through whole
// passes of the real main loop in a temporary game folder.
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

#include "platform/replay.h"
#include "shell/quit.h"
#include "tests/screens_fixture.h"
#include "tools/replay/replay_run.h"

using namespace screens_test;

namespace {

constexpr int GAIN_PASS = 10; // progress gained (as a cleared stage leaves it)
constexpr int LEAVE_PASS = 20;
constexpr int LAST_PASS = 40; // the run's pass limit: an end from outside

std::vector<int32_t> fresh_save_words() {
    std::vector<int32_t> words(103, 0);
    words[0] = 15;
    words[1] = 1;
    words[53] = 1;
    return words;
}

std::vector<LogEntry> choice_boxes() {
    return headless_log_of(LogKind::choice_box);
}

enum class Leave { escape, close, none };

// A game folder with a fresh save file; in GAIN_PASS the game gains a best score
// of 777 and stage 2, unless `gain` is false.
void set_up(ScriptedGame &game, bool gain = true) {
    write_bytes(game.folder.data() / "save.pack", words_to_bytes(fresh_save_words()));
    if (gain)
        game.at(GAIN_PASS, [] {
            progress.overall_best = 777;
            progress.unlocked[1] = 1;
        });
}

void leave(ScriptedGame &game, Leave how, int pass) {
    if (how == Leave::escape) game.press(KEY_ESCAPE, pass);
    if (how == Leave::close) game.close_window(pass);
}

std::vector<int32_t> saved_words(const ScriptedGame &game) {
    return bytes_to_words(read_bytes(game.folder.data() / "save.pack"));
}

// Stage 1 played and cleared from a fresh save; five passes after the game is back
// at the stage select, Escape is pressed, and `then(escape_pass)` may script more.
struct StageOneThenEscape {
    int last_pass = 0;                                       // to run the game to
    std::shared_ptr<int> escape = std::make_shared<int>(-1); // the Escape's pass, once known
};
StageOneThenEscape clear_stage_one_then_escape(
    ScriptedGame &game, std::function<void(int)> then = [](int) {}) {
    StageOneThenEscape run;
    write_bytes(game.folder.data() / "save.pack", words_to_bytes(fresh_save_words()));
    write_stage_file(catalogue_path(game.folder, 1), small_stage());
    const int run_start = start_centred_stage(game);
    run.last_pass = run_start + 1000;
    game.press(KEY_Z, run_start + 10);
    game.every_pass([&game, run_start, then, escape = run.escape](int pass) {
        if (*escape < 0 && pass > run_start + 1 && loop.screen_state == SCREEN_STAGE_SELECT) {
            *escape = pass + 5;
            game.press(KEY_ESCAPE, *escape);
            then(*escape);
        }
    });
    return run;
}

} // namespace

TEST(ShellQuit, UnsavedProgressAsksAndDoesWhatWasChosen) {
    struct Case {
        const char *name;
        Leave how;
        std::vector<int> answers; // queued; none: the box's default
        bool ends;                // in the pass of the press, else at the pass limit
        bool saved;
    };
    const Case cases[] = {
        {"escape, save and quit", Leave::escape, {QUIT_SAVING}, true, true},
        {"escape, the default saves and quits", Leave::escape, {}, true, true},
        {"escape, quit without saving", Leave::escape, {QUIT_WITHOUT_SAVING}, true, false},
        {"escape, back to the game", Leave::escape, {QUIT_BACK_TO_GAME}, false, false},
        {"close, save and quit", Leave::close, {QUIT_SAVING}, true, true},
        {"close, quit without saving", Leave::close, {QUIT_WITHOUT_SAVING}, true, false},
        {"close, back to the game", Leave::close, {QUIT_BACK_TO_GAME}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        set_up(game);
        leave(game, c.how, LEAVE_PASS);
        headless_queue_choices(c.answers);
        EXPECT_EQ(game.run(LAST_PASS), 0);

        EXPECT_EQ(headless_pass(), c.ends ? LEAVE_PASS : LAST_PASS + 1);
        auto boxes = choice_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].pass, LEAVE_PASS);
        EXPECT_EQ(boxes[0].text,
                  "終了\nセーブしていない記録があります。セーブしてから終了しますか？");
        EXPECT_EQ(boxes[0].choices,
                  (std::vector<std::string>{"セーブして終了", "セーブせずに終了", "ゲームに戻る"}));
        EXPECT_EQ(boxes[0].x, QUIT_SAVING); // Enter saves: nothing is lost by a slip
        // Saving on the way out says nothing more when it worked.
        EXPECT_TRUE(message_boxes().empty());
        auto saved = saved_words(game);
        ASSERT_EQ(saved.size(), 103u);
        EXPECT_EQ(saved[2], c.saved ? 777 : 0);
        EXPECT_EQ(saved[54], c.saved ? 1 : 0);
        EXPECT_EQ(progress.overall_best, 777); // the record itself is never touched
    }
}

TEST(ShellQuit, NothingUnsavedOrAnEndFromOutsideEndsAtOnceWithoutAsking) {
    struct Case {
        const char *name;
        bool gain;
        Leave how;
        int ends_in;
    };
    const Case cases[] = {
        {"escape, nothing unsaved", false, Leave::escape, LEAVE_PASS},
        {"close, nothing unsaved", false, Leave::close, LEAVE_PASS},
        // The pass limit ends the run as a signal would: no question, no save.
        {"told to end, progress unsaved", true, Leave::none, LAST_PASS + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        set_up(game, c.gain);
        leave(game, c.how, LEAVE_PASS);
        EXPECT_EQ(game.run(LAST_PASS), 0);
        EXPECT_EQ(headless_pass(), c.ends_in);
        EXPECT_TRUE(choice_boxes().empty());
        EXPECT_TRUE(message_boxes().empty());
        EXPECT_EQ(saved_words(game), fresh_save_words());
    }
}

// "Back to the game" leaves the game exactly where it would have been without the
// press: the whole state a few passes later is the same as in a run where the
// player never pressed anything. An Escape held on asks only once.
TEST(ShellQuit, BackToTheGameChangesNothingAndSpendsThePress) {
    constexpr int LOOK_PASS = 35;
    auto state_at_look = [&](Leave how) {
        ScriptedGame game;
        set_up(game);
        go_to_stage_select(game); // the title's shot flies through the press
        if (how == Leave::escape) game.hold(KEY_ESCAPE, LEAVE_PASS, LEAVE_PASS + 5);
        if (how == Leave::close) game.close_window(LEAVE_PASS);
        headless_queue_choices({QUIT_BACK_TO_GAME});
        uint64_t hash = 0;
        game.at(LOOK_PASS, [&] { hash = hash_game_state(); });
        game.run(LOOK_PASS);
        EXPECT_EQ(choice_boxes().size(), how == Leave::none ? 0u : 1u);
        return hash;
    };
    const uint64_t untouched = state_at_look(Leave::none);
    EXPECT_EQ(state_at_look(Leave::escape), untouched);
    EXPECT_EQ(state_at_look(Leave::close), untouched);
}

// A save on the way out that cannot be written (the file size limit stops it
// half-way, as a full disk would) is no trap: the box asks again, says the save
// failed, and leaving without saving is now the default, so Enter alone ends the
// game; or the player goes back, or tries the save again.
TEST(ShellQuit, ASaveThatFailsOnTheWayOutAsksAgainWithLeavingTheDefault) {
    struct Case {
        const char *name;
        std::vector<int> answers;
        int boxes;
        bool ends;
    };
    const Case cases[] = {
        {"enter, then enter", {}, 2, true},
        {"save, save again, then without saving",
         {QUIT_SAVING, QUIT_SAVING, QUIT_WITHOUT_SAVING},
         3,
         true},
        {"save, then back to the game", {QUIT_SAVING, QUIT_BACK_TO_GAME}, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        set_up(game);
        game.press(KEY_ESCAPE, LEAVE_PASS);
        headless_queue_choices(c.answers);
        struct rlimit saved_limit;
        getrlimit(RLIMIT_FSIZE, &saved_limit);
        auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        game.at(LEAVE_PASS - 1, [saved_limit] {
            struct rlimit small = saved_limit;
            small.rlim_cur = 100; // the save file is 412 bytes
            setrlimit(RLIMIT_FSIZE, &small);
        });
        EXPECT_EQ(game.run(LAST_PASS), 0);
        setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);

        EXPECT_EQ(headless_pass(), c.ends ? LEAVE_PASS : LAST_PASS + 1);
        auto boxes = choice_boxes();
        ASSERT_EQ(boxes.size(), size_t(c.boxes));
        EXPECT_EQ(boxes[0].x, QUIT_SAVING);
        for (size_t i = 1; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text, "終了\nセーブできませんでした。セーブせずに終了しますか？");
            EXPECT_EQ(boxes[i].x, QUIT_WITHOUT_SAVING);
            EXPECT_EQ(boxes[i].pass, LEAVE_PASS);
        }
        EXPECT_TRUE(message_boxes().empty()); // the question itself says it
        EXPECT_EQ(saved_words(game), fresh_save_words());
    }
}

// The slip of the report: stage 1 cleared, Escape, and on the next start stage 2
// was locked again. Now Escape asks, Enter saves, and the next start has it.
TEST(ShellQuit, StageOneClearedThenEscapeKeepsStageTwoOpen) {
    ScriptedGame game;
    StageOneThenEscape run = clear_stage_one_then_escape(game);
    EXPECT_EQ(game.run(run.last_pass), 0);
    const int escape_pass = *run.escape;
    ASSERT_GT(escape_pass, 0);
    EXPECT_EQ(headless_pass(), escape_pass);
    EXPECT_EQ(choice_boxes().size(), 1u);
    const ProgressRecord played = progress;
    ASSERT_EQ(played.unlocked[1], 1);

    game.restart();
    EXPECT_EQ(game.run(3), 0);
    EXPECT_TRUE(message_boxes().empty()); // the save real play wrote is a sound one
    EXPECT_EQ(progress.unlocked[1], 1);
    EXPECT_EQ(progress.overall_best, played.overall_best);
    EXPECT_EQ(progress.ball_stock, played.ball_stock);
}

// A replay carries the player's answers: played back, the game goes back and then
// quits without saving as recorded, where the box's default would have saved.
TEST(ShellQuit, AReplayGivesBackTheAnswersOfTheQuitBox) {
    ScriptedGame game;
    StageOneThenEscape played =
        clear_stage_one_then_escape(game, [&game](int escape) { game.close_window(escape + 6); });
    headless_queue_choices({QUIT_BACK_TO_GAME, QUIT_WITHOUT_SAVING});
    std::filesystem::path file = game.folder.dir / "quit.zrp";
    ASSERT_TRUE(replay_record(file.string().c_str()));
    EXPECT_EQ(game.run(played.last_pass), 0);
    const int escape_pass = *played.escape;
    ASSERT_GT(escape_pass, 0);
    ASSERT_EQ(headless_pass(), escape_pass + 6);
    ASSERT_EQ(choice_boxes().size(), 2u);
    const uint64_t end_hash = hash_game_state();

    ReplayRun run = run_replay(file.string(), game.folder.dir);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.report.same()) << describe_run(run);
    EXPECT_EQ(run.report.played_end_hash, end_hash);
    EXPECT_EQ(run.report.played_passes, escape_pass + 6);
    for (const ReplayReport::File &f : run.report.files)
        EXPECT_FALSE(f.written) << f.name;
}
