// The game in the player's language: how the language is chosen and remembered,
// and the English game played through the real main loop with the built content:
// every picture from the English archive (or said when one is missing), every box
// in English, every drawn text inside its panel in both languages, and a game
// state that never depends on the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/asset_file.h"
#include "platform/language.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "shell/stage_catalogue.h"
#include "state/game_state.h"
#include "state/loop_state.h"
#include "state/menu_state.h"
#include "state/program.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// Used by the checks of the built content only.
[[maybe_unused]] bool has_japanese(const std::string &text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c & 0xF0) != 0xE0) continue;
        unsigned cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
                      (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
            (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
    }
    return false;
}

int english() {
    return game_language_by_code("en");
}

// The language in use for a test's life, Japanese again after it.
struct SpokenLanguage {
    explicit SpokenLanguage(int language) { EXPECT_TRUE(set_game_language(language)); }
    ~SpokenLanguage() { set_game_language(LANGUAGE_JAPANESE); }
};

TEST(LanguageChoice, FollowsTheLocaleVariablesInGettextsOrder) {
    const int ja = LANGUAGE_JAPANESE, en = english();
    ASSERT_GE(en, 1);
    struct Case {
        const char *language, *lc_all, *lc_messages, *lang;
        int expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, ja},             // nothing set
        {nullptr, nullptr, nullptr, "C", ja},                 // no locale
        {nullptr, nullptr, nullptr, "POSIX", ja},             //
        {nullptr, nullptr, nullptr, "C.UTF-8", ja},           //
        {"", "", "", "", ja},                                 // set but empty
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},       // the game's own
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},       //
        {nullptr, nullptr, nullptr, "en_GB", en},             //
        {nullptr, nullptr, nullptr, "de_DE.UTF-8@euro", en},  // no German: English
        {nullptr, "ja_JP.UTF-8", nullptr, "en_US.UTF-8", ja}, // LC_ALL before LANG
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", nullptr, en}, // LC_ALL before LC_MESSAGES
        {nullptr, nullptr, "en_US.UTF-8", "ja_JP.UTF-8", en}, // LC_MESSAGES before LANG
        {"ja", "en_US.UTF-8", nullptr, nullptr, ja},          // LANGUAGE first
        {"fr:ja:en", nullptr, nullptr, "en_US.UTF-8", ja},    // its first spoken one
        {"fr:de", nullptr, nullptr, "ja_JP.UTF-8", en},       // none spoken: English
        {"en", nullptr, nullptr, "C", en},                    //
    };
    for (const Case &c : cases)
        EXPECT_EQ(language_from_locale(c.language, c.lc_all, c.lc_messages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(LanguageChoice, ListsJapaneseFirstByCodeAndName) {
    EXPECT_STREQ(game_language_code(LANGUAGE_JAPANESE), "ja");
    EXPECT_STREQ(game_language_name(LANGUAGE_JAPANESE), "日本語");
    EXPECT_STREQ(game_language_name(english()), "English");
    EXPECT_EQ(game_language_by_code("xx"), -1);
    EXPECT_FALSE(set_game_language(game_language_count()));
    EXPECT_EQ(game_language(), LANGUAGE_JAPANESE);
}

TEST(LanguageConfig, RemembersTheChoiceAndSaysOnceWhatItIgnores) {
    GameFolder folder;
    fs::path path = folder.dir / "config" / "zoruteka" / "language.conf";
    EXPECT_EQ(read_language_config(path.string()), -1); // no file: nothing remembered
    ASSERT_TRUE(write_language_config(path.string(), english()));
    EXPECT_EQ(read_language_config(path.string()), english());
    ASSERT_TRUE(write_language_config(path.string(), LANGUAGE_JAPANESE));
    EXPECT_EQ(read_language_config(path.string()), LANGUAGE_JAPANESE);

    struct Case {
        const char *text;
        int expected;
        int lines_said;
    } cases[] = {
        {"# ゾルテカ language\nlanguage en\n", english(), 0},
        {"language en\nvolume 3\n", english(), 1}, // an unknown line is ignored
        {"language xx\n", -1, 1},                  // a language it does not speak
        {"language en extra\nlanguage\n", -1, 2},  // lines it cannot read
        {"\x01\x02garbage", -1, 1},                //
        {"", -1, 0},                               //
    };
    for (const Case &c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_language_config(path.string()), c.expected) << c.text;
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.lines_said) << said;
    }
    // A folder where the file should be: said, and nothing remembered.
    fs::remove(path);
    fs::create_directory(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_language_config(path.string()), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ignoring"), std::string::npos);
}

TEST(LanguageWords, JapaneseLooksNothingUpAndEnglishComesFromTheCatalogue) {
    EnvironmentVariable cleared("LANGUAGE", "");
    unsetenv("LANGUAGE");
    const char *title = "ゾルテカ";
    EXPECT_EQ(tr(title), title); // the very same text: no lookup at all
    EXPECT_EQ(tr(""), std::string(""));
#ifdef ZORUTEKA_GAME_DATA_DIR
    set_locale_folder((fs::path(ZORUTEKA_GAME_DATA_DIR).parent_path() / "locale").string());
    SpokenLanguage spoken(english());
    EXPECT_STREQ(tr(title), "Zoruteka");
    EXPECT_STREQ(tr("ハイスコア %d"), "High score %d");
    EXPECT_STREQ(tr("a text no catalogue has"), "a text no catalogue has");
    EXPECT_EQ(tr(""), std::string("")); // never the catalogue's header
    set_game_language(LANGUAGE_JAPANESE);
    EXPECT_EQ(tr(title), title);
    // Programs started later get the player's environment back.
    EXPECT_EQ(std::getenv("LANGUAGE"), nullptr);
#endif
}

#ifdef ZORUTEKA_GAME_DATA_DIR

// A game folder with the built content: the archives and the stages, linked.
struct BuiltGame {
    GameFolder folder;
    explicit BuiltGame(const std::set<std::string> &leave_out = {}) {
        const fs::path built = ZORUTEKA_GAME_DATA_DIR;
        for (const auto &entry : fs::directory_iterator(built)) {
            std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name == "save.pack" || name == "su01.pack" ||
                leave_out.count(name))
                continue;
            fs::create_symlink(entry.path(), folder.data() / name);
        }
        set_locale_folder((built.parent_path() / "locale").string());
    }
    static bool ready() {
        return fs::exists(fs::path(ZORUTEKA_GAME_DATA_DIR) / "protect.pack") &&
               fs::exists(fs::path(ZORUTEKA_GAME_DATA_DIR) / "protect_en.pack");
    }
};

#define NEEDS_BUILT_GAME()                                                                         \
    if (!BuiltGame::ready()) GTEST_SKIP() << "the game's content is not built"

// What one run shows and how its state goes, pass by pass.
struct Seen {
    std::vector<uint64_t> hashes;
    std::vector<LogEntry> texts, boxes;
};

// The texts and boxes logged since the last look.
void take_log(Seen &seen) {
    for (const LogEntry &e : headless_log()) {
        if (e.kind == LogKind::text) seen.texts.push_back(e);
        if (e.kind == LogKind::message_box || e.kind == LogKind::choice_box)
            seen.boxes.push_back(e);
    }
    headless_clear_log();
}

// From program start: the stage select with stage 1 open and stage 2 locked
// centred in turn, stage 1 played for a while, a save, test play without a user
// stage, a reset question and a fatal data box, then the window closed with the
// progress unsaved (the quit question).
Seen play_the_tour() {
    Seen seen;
    reset_game_state();
    headless_enable();
    headless_seed_random(7);
    headless_set_script([&](int pass, HeadlessInput &in) {
        seen.hashes.push_back(hash_game_state());
        take_log(seen);
        in = HeadlessInput{};
        in.mouse_x = 320;
        in.mouse_y = 470;
        in.keys[KEY_ENTER] = pass == 1;
        if (pass == 2) {
            loop.screen_state = SCREEN_STAGE_SELECT;
            loop.fade_level = 0;
            loop.music_started = 0;
            menu.stage_scroll = centred_scroll_of(1);
        }
        if (pass == 40) menu.stage_scroll = centred_scroll_of(2);
        if (pass == 60) {
            save_progress();
            start_test_play();
            player_says_yes(tr("すべてのステージ、スコア、ボールの記録が消えます。"
                               "データを初期化しますか？"),
                            tr("初期化"));
            show_fatal_data_error();
            open_stage(1);
        }
        if (pass > 60 && pass < 400) {
            in.keys[KEY_Z] = pass % 40 == 0;
            in.keys[pass % 90 < 45 ? KEY_LEFT : KEY_RIGHT] = 1;
        }
        if (pass == 400) progress.ball_stock = 3; // unsaved progress
        in.close_window = pass == 401;
    });
    headless_set_pass_limit(500);
    game_main();
    take_log(seen);
    headless_set_script(nullptr);
    return seen;
}

TEST(EnglishGame, EveryPictureComesFromTheEnglishArchive) {
    NEEDS_BUILT_GAME();
    BuiltGame game;
    SpokenLanguage spoken(english());
    play_the_tour();
    EXPECT_EQ(missing_asset_count, 0);
    EXPECT_EQ(japanese_picture_count, 0);
}

TEST(EnglishGame, APictureTheArchiveLacksIsShownInJapaneseAndSaidOnce) {
    NEEDS_BUILT_GAME();
    // An English "archive" that holds only the title picture: a plain folder
    // stands in for protect_en.pack, read by the same layer.
    std::vector<uint8_t> title;
    {
        BuiltGame built;
        set_archive_extension("pack"); // as the game starts; the layer's own default is another
        ASSERT_TRUE(read_asset_bytes("プログラム\\protect_en\\haikei01.png", title));
    }
    BuiltGame game({"protect_en.pack"});
    fs::create_directories(game.folder.data() / "protect_en");
    write_bytes(game.folder.data() / "protect_en" / "haikei01.png", title);
    SpokenLanguage spoken(english());
    play_the_tour();
    EXPECT_EQ(missing_asset_count, 0); // every picture shown, in one language or the other
    ASSERT_GT(japanese_picture_count, 10);
    std::set<std::string> shown(japanese_pictures_shown,
                                japanese_pictures_shown + japanese_picture_count);
    EXPECT_EQ(shown.size(), size_t(japanese_picture_count)); // each said once
    EXPECT_EQ(shown.count("プログラム\\protect\\haikei01.png"), 0u);
    EXPECT_EQ(shown.count("プログラム\\protect\\haikei02.png"), 1u);
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    print_missing_assets(out);
    std::fclose(out);
    std::string said(text, size);
    std::free(text);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), japanese_picture_count);
    EXPECT_NE(said.find("haikei02.png"), std::string::npos);
}

// One tour in a game folder of its own (a tour leaves a save file behind).
Seen tour_in(int language) {
    BuiltGame game;
    SpokenLanguage spoken(language);
    return play_the_tour();
}

TEST(EnglishGame, TheStateNeverDependsOnTheLanguage) {
    NEEDS_BUILT_GAME();
    Seen japanese = tour_in(LANGUAGE_JAPANESE);
    Seen english_run = tour_in(english());
    ASSERT_GT(japanese.hashes.size(), 400u);
    EXPECT_EQ(japanese.hashes, english_run.hashes);
}

TEST(EnglishGame, EveryBoxSpeaksEnglish) {
    NEEDS_BUILT_GAME();
    Seen japanese = tour_in(LANGUAGE_JAPANESE);
    Seen english_run = tour_in(english());
    // Save, no user stage, the reset question, the fatal box, the quit question.
    ASSERT_GE(japanese.boxes.size(), 5u);
    ASSERT_EQ(english_run.boxes.size(), japanese.boxes.size());
    for (size_t i = 0; i < japanese.boxes.size(); ++i) {
        const LogEntry &ja = japanese.boxes[i], &en = english_run.boxes[i];
        EXPECT_TRUE(has_japanese(ja.text)) << ja.text;
        EXPECT_FALSE(has_japanese(en.text)) << en.text;
        for (const std::string &choice : en.choices)
            EXPECT_FALSE(has_japanese(choice)) << choice;
        EXPECT_EQ(en.choices.size(), ja.choices.size());
        EXPECT_EQ(en.icon, ja.icon);
    }
    for (const LogEntry &e : english_run.texts)
        EXPECT_FALSE(has_japanese(e.text)) << e.text;
}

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

// The panels the game writes its texts in: the play panel right of the field, and
// the stage select's panel for the centred stage (its texts from x 180 to 436).
int right_edge_for(const LogEntry &e) {
    if (e.x >= 450) return 640;
    if (e.x >= 166 && e.y >= 186 && e.y < 290) return 436;
    return 640;
}

TEST(EnglishGame, DrawnTextsStayInsideTheirPanelsInBothLanguages) {
    NEEDS_BUILT_GAME();
    for (int language : {LANGUAGE_JAPANESE, english()}) {
        Seen seen = tour_in(language);
        std::map<std::string, LogEntry> texts;
        for (const LogEntry &e : seen.texts)
            texts[e.text + "@" + std::to_string(e.x) + "," + std::to_string(e.y)] = e;
        ASSERT_GT(texts.size(), 10u);
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        set_font_thickness(9);
        for (const auto &[key, e] : texts) {
            int width = text_width(e.text);
            EXPECT_GT(width, 0) << e.text;
            EXPECT_GE(e.x, 0) << e.text;
            EXPECT_LE(e.y + 16, 480) << e.text;
            EXPECT_LE(e.x + width, right_edge_for(e))
                << game_language_code(language) << ": \"" << e.text << "\" at " << e.x << "," << e.y
                << " is " << width << " pixels wide";
        }
        kit_end();
    }
}

#endif

} // namespace
