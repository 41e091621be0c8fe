// Starting a stage from the stage select: a catalogue stage, or test play of the
// player's own stage. The loop's tail draws the first play frame in the same pass.
#include "platform/language.h"
#include "platform/platform.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/menu_paddle.h"
#include "shell/screens.h"
#include "shell/stage_catalogue.h"
#include "stage/stage_files.h"
#include "state/loop_state.h"

void open_stage(int n) {
    begin_stage_run();
    const StageCatalogueRow &row = catalogue_row(n);
    run.run_stage = n;
    run.run_speed = row.speed;
    run.run_half_width = row.half_width;
    load_stage_file(row.file); // a missing or damaged file ends the game here
}

// Test play runs on the user stage's own speed and paddle width, so the speed and
// paddle blocks work on them as in any run; the editor's saved settings stay as
// they are in user_stage_buffer.
//
// A missing user stage is no damaged installation: a new player simply has not
// saved one yet. The shot is spent and the stage select goes on exactly as it
// was (its fade-in, its music, the progress) after a box that says what to do.
void start_test_play() {
    spend_menu_shot();
    if (!load_user_stage()) {
        show_message_box(
            tr("ユーザーステージがありません。ステージエディタで作ってセーブしてください。"),
            tr("テストプレイ"), BOX_INFORMATION);
        return;
    }
    play_sound(asset.koukaonn01, 1, 1);
    loop.fade_level = 0;
    begin_stage_run();
    for (int i = 0; i < GRID_CELLS; ++i)
        stages.play_grid[i] = stages.user_stage_buffer.grid[i];
    run.run_speed = stages.user_stage_buffer.speed;
    run.run_half_width = stages.user_stage_buffer.half_width;
    stop_music(asset.fil_mid);
    loop.screen_state = SCREEN_TEST_PLAY;
}
