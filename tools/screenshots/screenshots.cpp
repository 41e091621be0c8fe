// Takes a picture of every screen of the game, headless, from the real main loop
// with the game's own content: the way to look at the whole game at a glance.
//
// Usage: zoruteka_screenshots <game data folder> <output folder> [LANG LOCALE_FOLDER]
// With LANG (a language code other than ja), the game speaks that language, its
// words taken from the catalogues under LOCALE_FOLDER.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/language.h"
#include "play/run_state.h"
#include "shell/game.h"
#include "shell/progress.h"
#include "shell/screens.h"
#include "shell/stage_catalogue.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"
#include "state/menu_state.h"

namespace fs = std::filesystem;

namespace {

fs::path out_dir;

// What a scene does at the start of a pass: set up state or press keys.
using Scene = std::function<void(int pass, HeadlessInput &in)>;

// Runs the game from program start, lets the scene act, and keeps the picture
// of pass `shot_pass`.
void take(const std::string &name, int shot_pass, const Scene &scene) {
    reset_game_state();
    headless_enable();
    headless_set_script([&](int pass, HeadlessInput &in) {
        in = HeadlessInput{};
        in.mouse_x = 320;
        in.mouse_y = 470;
        if (pass == shot_pass + 1) {
            fs::path file = out_dir / (name + ".png");
            write_png_file(file.c_str(), 640, 480, headless_back_buffer(), false);
            std::printf("%s\n", file.c_str());
            in.end_program = true;
            return;
        }
        scene(pass, in);
    });
    game_main();
}

// Opens the title, then puts the game on the given screen.
void go_to(int pass, int screen) {
    if (pass == 2) {
        loop.screen_state = screen;
        loop.fade_level = 0;
        loop.music_started = 0;
        loop.control_mode = screen == SCREEN_SETTINGS ? 1 : 0;
        menu.stage_scroll = 270;
    }
}

// Starts a catalogue stage and fires a few balls so the play field is alive.
Scene playing(int stage) {
    return [stage](int pass, HeadlessInput &in) {
        if (pass == 2) {
            progress.unlocked[stage - 1] = 1;
            open_stage(stage);
        }
        if (pass % 25 == 5 && pass < 100) in.keys[KEY_Z] = 1;
        in.keys[pass % 120 < 60 ? KEY_LEFT : KEY_RIGHT] = 1;
    };
}

void write_user_stage(const fs::path &data) {
    // The player's own stage: a ring of soft blocks around a goal.
    UserStageFile user{};
    for (int &cell : user.grid)
        cell = -1;
    for (int c = 3; c <= 13; ++c)
        for (int r = 2; r <= 9; ++r)
            if (c == 3 || c == 13 || r == 2 || r == 9) user.grid[cell_index(c, r)] = 20 + c % 10;
    user.grid[cell_index(8, 5)] = 37;
    user.speed = 3;
    user.half_width = 60;
    FILE *f = std::fopen((data / "su01.pack").c_str(), "wb");
    std::fwrite(&user, sizeof user, 1, f);
    std::fclose(f);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <game data folder> <output folder> [LANG LOCALE_FOLDER]\n",
                     argv[0]);
        return 2;
    }
    if (argc == 5) {
        set_locale_folder(fs::absolute(argv[4]).string());
        if (!set_game_language(game_language_by_code(argv[3]))) {
            std::fprintf(stderr, "%s: the game does not speak '%s'\n", argv[0], argv[3]);
            return 2;
        }
    }
    fs::path source = fs::absolute(argv[1]);
    out_dir = fs::absolute(argv[2]);
    fs::create_directories(out_dir);

    // A game folder of its own, so the real one's save file is never touched.
    fs::path work = fs::temp_directory_path() / ("zoruteka-shots-" + std::to_string(getpid()));
    fs::create_directories(work / "プログラム");
    for (const auto &entry : fs::directory_iterator(source))
        if (entry.is_regular_file() && entry.path().filename() != "save.pack" &&
            entry.path().filename() != "su01.pack")
            fs::create_symlink(entry.path(), work / "プログラム" / entry.path().filename());
    write_user_stage(work / "プログラム");
    fs::current_path(work);

    take("01_opening", 300, [](int, HeadlessInput &) {});
    take("02_title", 80, [](int pass, HeadlessInput &in) { in.keys[KEY_ENTER] = pass == 1; });
    // Keys the player bound are named as text over the picture's own line.
    set_key_binding(KEY_Z, 30);    // A
    set_key_binding(KEY_LEFT, 16); // Q
    take("02b_title_bound_keys", 80,
         [](int pass, HeadlessInput &in) { in.keys[KEY_ENTER] = pass == 1; });
    set_key_binding(KEY_Z, KEY_Z);
    set_key_binding(KEY_LEFT, KEY_LEFT);
    take("03_settings", 60, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_SETTINGS);
    });
    // The other three items under the cursor.
    for (int item : {0, 2, 3}) {
        take("03_settings_item_" + std::to_string(item), 60, [item](int pass, HeadlessInput &in) {
            in.keys[KEY_ENTER] = pass == 1;
            go_to(pass, SCREEN_SETTINGS);
            if (pass == 3) loop.control_mode = item;
        });
    }
    take("03c_options", 60, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_OPTIONS);
        if (pass == 3) loop.control_mode = 6; // the left fire key's row
    });
    take("04_stage_select", 60, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_STAGE_SELECT);
    });
    take("05_stage_select_sliding", 70, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_STAGE_SELECT);
        in.keys[KEY_DOWN] = pass > 60;
    });
    // The last stage centred, still locked: its frame, its area and its texts.
    take("05_stage_select_stage_50", 60, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_STAGE_SELECT);
        if (pass == 3) menu.stage_scroll = centred_scroll_of(50);
    });
    take("06_editor", 60, [](int pass, HeadlessInput &in) {
        in.keys[KEY_ENTER] = pass == 1;
        go_to(pass, SCREEN_EDITOR);
        if (pass == 3)
            load_user_stage(),
                std::copy(std::begin(stages.user_stage_buffer.grid),
                          std::end(stages.user_stage_buffer.grid), stages.editor.editor_grid);
        in.mouse_x = 200;
        in.mouse_y = 150;
    });
    for (int stage : {1, 7, 13, 23, 35, 44, 50}) {
        char name[32];
        std::snprintf(name, sizeof name, "10_play_stage_%02d", stage);
        take(name, 240, playing(stage));
    }
    take("11_paused", 120, [](int pass, HeadlessInput &in) {
        playing(13)(pass, in);
        in.keys[KEY_P] = pass == 100;
    });
    take("20_test_play", 200, [](int pass, HeadlessInput &in) {
        if (pass == 2) start_test_play();
        in.keys[KEY_X] = pass % 30 == 10 && pass < 120;
    });
    take("21_stage_clear", 20, [](int pass, HeadlessInput &in) {
        playing(3)(pass, in);
        if (pass == 3)
            for (int &cell : stages.play_grid)
                cell = -1;
    });
    take("22_failure", 20, [](int pass, HeadlessInput &) {
        if (pass == 2) {
            progress.ball_stock = 0;
            open_stage(1);
        }
    });
    // The roll every 300 passes, so that every line of it is seen once.
    for (int shot = 400; shot <= 3400; shot += 300) {
        char name[32];
        std::snprintf(name, sizeof name, "30_staff_roll_%04d", shot);
        take(name, shot, [](int pass, HeadlessInput &) {
            if (pass == 2) {
                loop.screen_state = SCREEN_STAFF_ROLL;
                menu.staff_roll_y = 480;
            }
        });
    }
    take("31_staff_roll_end", 3600, [](int pass, HeadlessInput &) {
        if (pass == 2) {
            loop.screen_state = SCREEN_STAFF_ROLL;
            menu.staff_roll_y = 480;
        }
    });

    fs::current_path(out_dir);
    fs::remove_all(work);
    return 0;
}
