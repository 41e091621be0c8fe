// The player's options: the settings' fourth item, the options screen's rows, M
// for mute on every screen, and the settings file they are remembered in.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unistd.h>

#include "platform/display.h"
#include "platform/language.h"
#include "shell/asset_table.h"
#include "shell/player_settings.h"
#include "state/options_state.h"
#include "tests/screens_fixture.h"

using namespace screens_test;
namespace fs = std::filesystem;

namespace {

// As in the settings' tests: the settings screen runs from pass 92.
constexpr int SETTINGS_PASS = 92;

void go_to_settings(ScriptedGame &game) {
    game.press(KEY_ENTER, 1);
    game.mouse(60, 450, 300);
    game.press(KEY_Z, 62);
}

// Down three times and Enter from the settings' first pass: the options screen
// runs from the pass after OPTIONS_PASS - 1.
constexpr int OPTIONS_PASS = SETTINGS_PASS + 8;
void go_to_options(ScriptedGame &game) {
    go_to_settings(game);
    for (int i = 0; i < 3; ++i)
        game.press(KEY_DOWN, SETTINGS_PASS + 1 + 2 * i);
    game.press(KEY_ENTER, SETTINGS_PASS + 7);
}

// Keys pressed one per two passes from `from`; answers the pass after the last.
int press_in_turn(ScriptedGame &game, int from, const std::vector<int> &keys) {
    for (int key : keys) {
        game.press(key, from);
        from += 2;
    }
    return from;
}

// A configuration folder of the test's own, the player's settings read from it and
// forgotten again at the end.
struct ConfigFolder {
    fs::path dir;
    std::string old;
    bool had_old = false;
    ConfigFolder() {
        dir = fs::temp_directory_path() / ("zoruteka-config-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "zoruteka");
        if (const char *v = std::getenv("XDG_CONFIG_HOME")) old = v, had_old = true;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~ConfigFolder() {
        reset_player_settings();
        if (had_old)
            setenv("XDG_CONFIG_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(dir);
    }
    fs::path settings() const { return dir / "zoruteka" / "settings.conf"; }
    fs::path display() const { return dir / "zoruteka" / "display.conf"; }
    fs::path language() const { return dir / "zoruteka" / "language.conf"; }
    void write(const fs::path &path, const std::string &text) const { std::ofstream(path) << text; }
    std::string read_settings() const {
        std::ifstream in(settings());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(Options, ReachedFromTheSettingsFourthItemAndBackToIt) {
    ScriptedGame game;
    go_to_options(game);
    int screen_at_entry = -1, cursor_at_entry = -1;
    game.at(OPTIONS_PASS, [&] {
        screen_at_entry = loop.screen_state;
        cursor_at_entry = loop.control_mode;
    });
    // Up from the first row stays; Down to back (the last row) and Enter.
    int pass = press_in_turn(game, OPTIONS_PASS, {KEY_UP});
    for (int i = 0; i < 13; ++i) // one more Down than rows: it stops on back
        pass = press_in_turn(game, pass, {KEY_DOWN});
    pass = press_in_turn(game, pass, {KEY_ENTER});
    int screen_after = -1, cursor_after = -1;
    game.at(pass, [&] {
        screen_after = loop.screen_state;
        cursor_after = loop.control_mode;
    });
    game.run(pass);
    EXPECT_EQ(screen_at_entry, SCREEN_OPTIONS);
    EXPECT_EQ(cursor_at_entry, 0);
    EXPECT_EQ(screen_after, SCREEN_SETTINGS);
    EXPECT_EQ(cursor_after, 3); // on the options item again
    // The options screen says what it is, and every row which keys change it.
    bool title = false, back_keys = false;
    for (const LogEntry &e : headless_log_of(LogKind::text)) {
        title = title || e.text == "オプション";
        back_keys = back_keys || e.text == "Enter：設定へ戻る";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(back_keys);
}

TEST(Options, VolumesStepWithinZeroToTenAndAreHeardAtOnce) {
    struct Case {
        const char *name;
        int down; // rows below the first
        std::vector<int> keys;
        int music, effects; // steps after
    };
    const Case cases[] = {
        {"music down three", 0, {KEY_LEFT, KEY_LEFT, KEY_LEFT}, 7, 10},
        {"music stays at ten", 0, {KEY_RIGHT}, 10, 10},
        {"effects down and up", 1, {KEY_LEFT, KEY_LEFT, KEY_RIGHT}, 10, 9},
        {"effects stop at zero", 1, std::vector<int>(12, KEY_LEFT), 10, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        go_to_options(game);
        int pass = press_in_turn(game, OPTIONS_PASS, std::vector<int>(c.down, KEY_DOWN));
        pass = press_in_turn(game, pass, c.keys);
        game.run(pass);
        EXPECT_EQ(player_settings.music_volume, c.music);
        EXPECT_EQ(player_settings.sound_volume, c.effects);
        EXPECT_EQ(music_volume(), c.music * c.music);
        EXPECT_EQ(sound_volume(), c.effects * c.effects);
        reset_player_settings();
    }
}

TEST(Options, MMutesAndUnmutesOnEveryScreen) {
    ScriptedGame game;
    go_to_options(game);
    std::vector<std::pair<int, int>> heard; // (music, effects) after each press
    auto listen = [&] { heard.push_back({music_volume(), sound_volume()}); };
    game.press(KEY_M, 3); // the title
    game.at(5, listen);
    game.press(KEY_M, SETTINGS_PASS + 2); // the settings
    game.at(SETTINGS_PASS + 4, listen);
    int pass = press_in_turn(game, OPTIONS_PASS, {KEY_DOWN, KEY_DOWN, KEY_ENTER}); // mute row
    game.at(pass, listen);
    game.run(pass + 1);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(0, 0));
    EXPECT_EQ(heard[1], std::make_pair(100, 100));
    EXPECT_EQ(heard[2], std::make_pair(0, 0));
    EXPECT_EQ(player_settings.muted, 1);
    reset_player_settings();
    EXPECT_EQ(sound_volume(), 100);
}

TEST(Options, WindowSizeStaysWithinTheScalesThatFit) {
    ScriptedGame game;
    set_display_choice(DisplayChoice{});
    go_to_options(game);
    int pass = press_in_turn(game, OPTIONS_PASS, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT});
    int after_left = 0;
    game.at(pass, [&] { after_left = display_choice().scale; });
    pass = press_in_turn(game, pass, std::vector<int>(8, KEY_RIGHT));
    pass = press_in_turn(game, pass, {KEY_DOWN, KEY_ENTER});
    game.run(pass);
    EXPECT_EQ(after_left, 1);
    EXPECT_EQ(display_choice().scale, largest_window_scale());
    EXPECT_TRUE(display_choice().fullscreen);
    EXPECT_EQ(player_settings.scale, largest_window_scale());
    EXPECT_EQ(player_settings.fullscreen, 1);
    set_display_choice(DisplayChoice{});
    reset_player_settings();
}

// Keys are chosen by pressing them: a key already taken by another row trades
// places with it, keys the game needs elsewhere are refused, Enter takes it back,
// and the defaults row brings Z, X, Left and Right back.
TEST(Options, KeysAreBoundByPressingThem) {
    constexpr int KEY_A = 30, KEY_S = 31;
    struct Case {
        const char *name;
        std::vector<int> keys; // from the first row
        int fire_left, fire_right, move_left, move_right;
        int refused; // shown as refused at the end
    };
    const std::vector<int> to_fire_left(6, KEY_DOWN);
    auto then = [&](std::vector<int> more) {
        std::vector<int> keys = to_fire_left;
        keys.insert(keys.end(), more.begin(), more.end());
        return keys;
    };
    const Case cases[] = {
        {"fire left to A", then({KEY_ENTER, KEY_A}), KEY_A, KEY_X, KEY_LEFT, KEY_RIGHT, 0},
        {"fire left to Right trades with the move", then({KEY_ENTER, KEY_RIGHT}), KEY_RIGHT, KEY_X,
         KEY_LEFT, KEY_Z, 0},
        {"space is refused and the row still waits", then({KEY_ENTER, KEY_SPACE}), KEY_Z, KEY_X,
         KEY_LEFT, KEY_RIGHT, KEY_SPACE},
        {"refused, then S", then({KEY_ENTER, KEY_SPACE, KEY_S}), KEY_S, KEY_X, KEY_LEFT, KEY_RIGHT,
         0},
        {"enter takes the choice back", then({KEY_ENTER, KEY_ENTER, KEY_DOWN}), KEY_Z, KEY_X,
         KEY_LEFT, KEY_RIGHT, 0},
        {"defaults row restores",
         then({KEY_ENTER, KEY_A, KEY_DOWN, KEY_ENTER, KEY_S, KEY_DOWN, KEY_DOWN, KEY_DOWN,
               KEY_ENTER}),
         KEY_Z, KEY_X, KEY_LEFT, KEY_RIGHT, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGame game;
        go_to_options(game);
        int pass = press_in_turn(game, OPTIONS_PASS, c.keys);
        game.run(pass);
        EXPECT_EQ(player_settings.fire_left, c.fire_left);
        EXPECT_EQ(player_settings.fire_right, c.fire_right);
        EXPECT_EQ(player_settings.move_left, c.move_left);
        EXPECT_EQ(player_settings.move_right, c.move_right);
        EXPECT_EQ(options_state.refused_key, c.refused);
        if (!options_state.waiting_for_key) {
            EXPECT_EQ(key_binding(KEY_Z), c.fire_left);
            EXPECT_EQ(key_binding(KEY_RIGHT), c.move_right);
        }
        reset_player_settings();
    }
}

// Bound keys are what the game reads, in play as on the menus: A fires, Z no longer.
TEST(Options, BoundFireKeyFiresAndTheOldOneDoesNot) {
    constexpr int KEY_A = 30;
    // The menus are shot with the bound key too, so the road is walked with A.
    ScriptedGame bound;
    write_stage_file(catalogue_path(bound.folder, 1), small_stage());
    player_settings.fire_left = KEY_A;
    apply_player_settings();
    bound.press(KEY_ENTER, TITLE_PASS);
    bound.press(KEY_A, TITLE_SHOT_PASS);
    bound.mouse(SELECT_READY_PASS, 300, 300);
    bound.press(KEY_A, SELECT_READY_PASS + 2);
    const int start = SELECT_READY_PASS + 2 + 79;
    int stock_before = -1;
    bound.at(start + 5, [&] { stock_before = progress.ball_stock; });
    bound.press(KEY_Z, start + 6);
    int after_z = -1;
    bound.at(start + 8, [&] { after_z = progress.ball_stock; });
    bound.press(KEY_A, start + 9);
    int after_a = -1;
    bound.at(start + 11, [&] { after_a = progress.ball_stock; });
    bound.run(start + 11);
    reset_player_settings();
    EXPECT_EQ(after_z, stock_before);
    EXPECT_EQ(after_a, stock_before - 1);
}

TEST(Options, HudNamesBoundFireKeysAndKeepsItsOwnLineOtherwise) {
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "usual");
        ScriptedGame game;
        write_stage_file(catalogue_path(game.folder, 1), small_stage());
        if (bound) {
            player_settings.fire_left = 30;  // A
            player_settings.fire_right = 31; // S
            apply_player_settings();
        }
        game.press(KEY_ENTER, TITLE_PASS);
        game.press(bound ? 30 : KEY_Z, TITLE_SHOT_PASS);
        game.mouse(SELECT_READY_PASS, 300, 300);
        game.press(bound ? 30 : KEY_Z, SELECT_READY_PASS + 2);
        game.run(SELECT_READY_PASS + 2 + 85);
        reset_player_settings();
        bool usual_line = false, bound_line = false;
        for (const LogEntry &e : headless_log_of(LogKind::text)) {
            usual_line = usual_line || e.text == "XかZで玉発射！";
            bound_line = bound_line || e.text == "SかAで玉発射！";
        }
        EXPECT_EQ(usual_line, !bound);
        EXPECT_EQ(bound_line, bound);
    }
}

TEST(PlayerSettingsFile, UnknownAndBadLinesAreReportedOnceAndTheRestTaken) {
    ConfigFolder config;
    config.write(config.settings(), "# ゾルテカ settings\n"
                                    "music_volume 4\n"
                                    "colour purple\n"
                                    "sound_volume 11\n"
                                    "mute 1\r\n"
                                    "fire_left 1\n"
                                    "fire_right 30\n"
                                    "scale\n"
                                    "\n"
                                    "move_left 203 204\n");
    PlayerSettings s;
    char *text = nullptr;
    size_t size = 0;
    std::FILE *err = open_memstream(&text, &size);
    EXPECT_TRUE(read_player_settings(config.settings().string(), s, err));
    std::fclose(err);
    std::string said(text, size);
    std::free(text);
    EXPECT_EQ(s.music_volume, 4);
    EXPECT_EQ(s.sound_volume, 10);
    EXPECT_EQ(s.muted, 1);
    EXPECT_EQ(s.fire_left, 44); // Escape may not fire
    EXPECT_EQ(s.fire_right, 30);
    EXPECT_EQ(s.move_left, 203);
    // One line on stderr for each line not taken: 3, 4, 6, 8 and 10.
    for (int line : {3, 4, 6, 8, 10})
        EXPECT_NE(said.find("line " + std::to_string(line) + ":"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 5) << said;

    // Written and read back, every choice survives.
    s.scale = 3;
    s.move_right = 32;
    ASSERT_TRUE(write_player_settings(config.settings().string(), s));
    PlayerSettings back;
    EXPECT_TRUE(read_player_settings(config.settings().string(), back, nullptr));
    EXPECT_EQ(back.music_volume, 4);
    EXPECT_EQ(back.muted, 1);
    EXPECT_EQ(back.scale, 3);
    EXPECT_EQ(back.fire_right, 30);
    EXPECT_EQ(back.move_right, 32);
}

TEST(PlayerSettingsFile, AFolderOrMissingFileChangesNothing) {
    ConfigFolder config;
    PlayerSettings s;
    EXPECT_TRUE(read_player_settings(config.settings().string(), s, nullptr)); // missing
    fs::create_directories(config.settings());
    EXPECT_FALSE(read_player_settings(config.settings().string(), s, nullptr));
    EXPECT_EQ(s.music_volume, 10);
    EXPECT_EQ(s.fire_left, 44);
}

// display.conf stays the window's fallback; the settings file wins where it says.
TEST(PlayerSettingsFile, WindowFallsBackOnDisplayConf) {
    struct Case {
        const char *name;
        const char *settings; // nullptr: no settings file
        int scale;
        bool fullscreen;
    };
    const Case cases[] = {
        {"display.conf only", nullptr, 2, true},
        {"settings without the window", "# ゾルテカ settings\nmute 1\n", 2, true},
        {"settings with the window", "# ゾルテカ settings\nscale 3\nfullscreen 0\n", 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFolder config;
        config.write(config.display(), "# ゾルテカ display settings\nscale 2\nfullscreen 1\n");
        if (c.settings) config.write(config.settings(), c.settings);
        load_player_settings();
        EXPECT_EQ(display_choice().scale, c.scale);
        EXPECT_EQ(display_choice().fullscreen, c.fullscreen);
        set_display_choice(DisplayChoice{});
    }
}

// Once the player's file is in use, a change on the options screen or by M is in
// the file at once, with the window size changed elsewhere.
TEST(PlayerSettingsFile, ChangesAreWrittenAtOnce) {
    ConfigFolder config;
    load_player_settings();
    ScriptedGame game;
    go_to_options(game);
    int pass = press_in_turn(game, OPTIONS_PASS, {KEY_LEFT, KEY_LEFT});
    std::string after_volume;
    game.at(pass, [&] { after_volume = config.read_settings(); });
    game.press(KEY_M, pass);
    std::string after_mute;
    game.at(pass + 2, [&] {
        after_mute = config.read_settings();
        DisplayChoice choice = display_choice();
        choice.scale = 2; // as F11 or the window would
        set_display_choice(choice);
    });
    std::string after_window;
    game.at(pass + 4, [&] { after_window = config.read_settings(); });
    game.run(pass + 4);
    set_display_choice(DisplayChoice{});
    EXPECT_NE(after_volume.find("music_volume 8\n"), std::string::npos) << after_volume;
    EXPECT_NE(after_volume.find("mute 0\n"), std::string::npos);
    EXPECT_NE(after_mute.find("mute 1\n"), std::string::npos) << after_mute;
    EXPECT_NE(after_window.find("scale 2\n"), std::string::npos) << after_window;
    EXPECT_EQ(after_window.rfind("# ゾルテカ settings\n", 0), 0u);
}

// ---- The language row ---------------------------------------------------------------
namespace {

constexpr int LANGUAGE_ROW = 5;

int english() {
    return game_language_by_code("en");
}

// These three serve the checks of the built content only.
[[maybe_unused]] std::string read_text(const fs::path &path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The options screen in the game's words: the texts drawn at the last pass.
[[maybe_unused]] std::vector<LogEntry> texts_of_pass(int pass) {
    std::vector<LogEntry> texts;
    for (const LogEntry &e : headless_log_of(LogKind::text))
        if (e.pass == pass) texts.push_back(e);
    return texts;
}

[[maybe_unused]] bool drawn(const std::vector<LogEntry> &texts, const std::string &text) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const LogEntry &e) { return e.text == text; });
}

struct JapaneseAfterwards {
    ~JapaneseAfterwards() { set_game_language(LANGUAGE_JAPANESE); }
};

} // namespace

#ifdef ZORUTEKA_GAME_DATA_DIR

// Right on the language row speaks English at once, remembered in language.conf
// and never in the settings file; the pictures, loaded in Japanese, wait for the
// next start and the row says so. Left comes back, and the note goes.
TEST(Options, LanguageRowSwitchesTheWordsAtOnceAndRemembersThem) {
    ConfigFolder config;
    JapaneseAfterwards japanese;
    set_locale_folder((fs::path(ZORUTEKA_GAME_DATA_DIR).parent_path() / "locale").string());
    load_player_settings();
    ScriptedGame game;
    go_to_options(game);
    int pass = press_in_turn(game, OPTIONS_PASS, std::vector<int>(LANGUAGE_ROW, KEY_DOWN));
    const int right_pass = pass;
    pass = press_in_turn(game, pass, {KEY_RIGHT});
    int language_after_right = -1, pictures_after_right = -1;
    std::string remembered, back_word;
    std::vector<LogEntry> english_texts, japanese_texts;
    game.at(pass, [&] {
        language_after_right = game_language();
        pictures_after_right = pictures_language;
        remembered = read_text(config.language());
        back_word = tr("戻る");
    });
    game.at(pass + 1, [&, english_pass = pass] { english_texts = texts_of_pass(english_pass); });
    const int left_pass = pass;
    pass = press_in_turn(game, pass, {KEY_LEFT});
    game.at(pass + 1, [&, japanese_pass = pass] { japanese_texts = texts_of_pass(japanese_pass); });
    game.run(pass + 1);
    ASSERT_GT(right_pass, 0);
    ASSERT_GT(left_pass, right_pass);
    EXPECT_EQ(language_after_right, english());
    EXPECT_EQ(pictures_after_right, LANGUAGE_JAPANESE);
    EXPECT_NE(remembered.find("language en\n"), std::string::npos) << remembered;
    EXPECT_EQ(back_word, "Back");
    EXPECT_TRUE(drawn(english_texts, "English"));
    EXPECT_TRUE(drawn(english_texts, "Language"));
    EXPECT_TRUE(drawn(english_texts, "Pictures change at the next start"));
    EXPECT_TRUE(drawn(japanese_texts, "日本語"));
    EXPECT_TRUE(drawn(japanese_texts, "言語"));
    EXPECT_FALSE(drawn(japanese_texts, "絵の言葉は次の起動から"));
    EXPECT_EQ(game_language(), LANGUAGE_JAPANESE);
    EXPECT_NE(read_text(config.language()).find("language ja\n"), std::string::npos);
    EXPECT_EQ(read_text(config.settings()).find("language"), std::string::npos);
}

#endif

// Without the player's settings in use (tests, tools, a replay) the language still
// changes on the screen but nothing is written; Enter steps as Right does.
TEST(Options, LanguageRowWritesNothingWhenTheSettingsAreNotInUse) {
    ConfigFolder config;
    JapaneseAfterwards japanese;
    ScriptedGame game;
    go_to_options(game);
    int pass = press_in_turn(game, OPTIONS_PASS, std::vector<int>(LANGUAGE_ROW, KEY_DOWN));
    pass = press_in_turn(game, pass, {KEY_ENTER});
    int after_enter = -1;
    game.at(pass, [&] { after_enter = game_language(); });
    game.run(pass);
    EXPECT_EQ(after_enter, english());
    EXPECT_FALSE(fs::exists(config.language()));
    EXPECT_FALSE(fs::exists(config.settings()));
}

#ifdef ZORUTEKA_GAME_DATA_DIR

namespace {

// How far a text reaches to the right of where it is drawn, in the game's font.
int text_width(const std::string &text) {
    clear_screen();
    draw_text(0, 0, text.c_str(), make_color(255, 255, 255));
    int right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 640; ++x)
            if (headless_pixel(x, y) == headless_rgb(255, 255, 255)) right = std::max(right, x);
    return right + 1;
}

// The column a text of the screen may fill: labels up to the values, values up to
// the key hint of their line (to the edge where none is drawn, as for the key
// question), the hints, the note and the lines above and below to the edge.
int right_edge_of(const LogEntry &e, const std::set<std::pair<int, int>> &hints) {
    bool in_rows = e.y > 126 && e.y < 440;
    if (in_rows && e.x >= 60 && e.x < 230) return 230 - 8;
    if (in_rows && e.x >= 230 && e.x < 420 && hints.count({e.pass, e.y})) return 420 - 8;
    return 640;
}

} // namespace

// Every row, its value, its hint, the note and the key question stay in their
// columns and on the screen, in Japanese and in English.
TEST(Options, EveryWordStaysInItsColumnInBothLanguages) {
    set_locale_folder((fs::path(ZORUTEKA_GAME_DATA_DIR).parent_path() / "locale").string());
    JapaneseAfterwards japanese;
    for (int language : {LANGUAGE_JAPANESE, english()}) {
        SCOPED_TRACE(game_language_code(language));
        ScriptedGame game;
        set_game_language(language);
        go_to_options(game);
        // Down the rows, the language switched over and back (its note shown),
        // and a key asked for on the first key row, a refused one included.
        int pass = press_in_turn(game, OPTIONS_PASS, std::vector<int>(LANGUAGE_ROW, KEY_DOWN));
        pass = press_in_turn(game, pass, {KEY_RIGHT, KEY_DOWN, KEY_UP, KEY_LEFT, KEY_DOWN});
        pass = press_in_turn(game, pass, {KEY_ENTER, KEY_SPACE, KEY_ENTER});
        pass = press_in_turn(game, pass, std::vector<int>(7, KEY_DOWN));
        game.run(pass + 2);
        std::map<std::string, LogEntry> texts;
        std::set<std::pair<int, int>> hints; // (pass, line) of every key hint
        for (const LogEntry &e : headless_log_of(LogKind::text)) {
            if (e.pass <= OPTIONS_PASS) continue;
            if (e.x == 420) hints.insert({e.pass, e.y});
        }
        for (const LogEntry &e : headless_log_of(LogKind::text)) {
            if (e.pass <= OPTIONS_PASS) continue;
            std::string key = e.text + "@" + std::to_string(e.x) + "," + std::to_string(e.y);
            // Where a text is drawn with and without a hint beside it, the narrower
            // column is the one it must fit.
            auto old = texts.find(key);
            if (old == texts.end() || hints.count({e.pass, e.y})) texts[key] = e;
        }
        ASSERT_GT(texts.size(), 30u);
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        set_font_thickness(9);
        for (const auto &[key, e] : texts) {
            int width = text_width(e.text);
            EXPECT_GT(width, 0) << e.text;
            EXPECT_LE(e.y + 16, 480) << e.text;
            EXPECT_LE(e.x + width, right_edge_of(e, hints))
                << "\"" << e.text << "\" at " << e.x << "," << e.y << " is " << width
                << " pixels wide";
        }
        kit_end();
    }
}

#endif
