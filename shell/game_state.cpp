// The whole game's state, brought back to program start in one call.
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "shell/loop_state.h"
#include "shell/menu_state.h"
#include "shell/progress.h"
#include "stage/editor.h"
#include "stage/stage_files.h"

LoopState loop;
ProgressRecord progress;
StageRecords stages;

void reset_game_state() {
    loop = {};
    progress = {};
    stages = {};
    reset_asset_table();
    reset_menu_state();
    reset_run_state();
    reset_editor_state();
}
