// State of the screens around play: the menu paddle's shot, the stage strip and
// the staff roll.
#pragma once

struct MenuState {
    int menu_shot_active;         // 0 or 1
    int menu_shot_x, menu_shot_y; // top-left of the shot's picture
    int stage_scroll;             // x where the strip starts; 270 centres stage 1
    int scroll_direction;         // last scroll key: 0 none yet, 1 Up, 2 Down
    int staff_roll_y;             // y of the staff roll picture
};

extern MenuState menu;
