// The main loop's own state: which screen is up, its fade, its music, the key
// hold counters and the mouse sample. Owned by shell/main_loop.cpp; read and
// written by every screen and by play.
#pragma once

// ScreenState codes. No other value is ever stored.
enum ScreenStateCode {
    SCREEN_OPENING = 0,
    SCREEN_TITLE = 1,
    SCREEN_SETTINGS = 2,
    SCREEN_STAGE_SELECT = 3,
    SCREEN_EDITOR = 4,
    // The player's options (volumes, window, keys), below the settings' back item.
    SCREEN_OPTIONS = 5,
    SCREEN_STAGE_RUN = 7,
    SCREEN_STAFF_ROLL = 100,
    SCREEN_TEST_PLAY = 101,
};

struct LoopState {
    int screen_state;
    int fade_level;    // opacity a screen draws its pictures with
    int music_started; // 0: the current screen's looping music still has to start
    // Paddle control on the title, stage select and in play (1 mouse, 0 arrows);
    // also the opening's phase and the settings cursor.
    int control_mode;
    int paddle_x; // centre of the paddle, shared by the menus and play

    // Passes each key has been held, by scan code: 1 = pressed in this pass.
    int key_hold[256];

    int mouse_x, mouse_y;
    int mouse_sample_x, mouse_sample_y; // copied every 32nd pass
    int mouse_sample_timer;
};

extern LoopState loop;

// True while the mouse has moved since the last sample.
inline bool mouse_has_moved() {
    return loop.mouse_x != loop.mouse_sample_x || loop.mouse_y != loop.mouse_sample_y;
}
