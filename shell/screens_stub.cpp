// Placeholder screens until the real ones land: each does nothing.
#include "shell/menu_state.h"
#include "shell/screens.h"

MenuState menu;
void reset_menu_state() { menu = {}; }
void opening_frame() {}
void title_frame() {}
void settings_frame() {}
void stage_select_frame() {}
void staff_roll_step() {}
void open_stage(int) {}
void start_test_play() {}
