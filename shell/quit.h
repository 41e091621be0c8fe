// Leaving the program with Escape or the window's close button.
#pragma once

// The answers of the quit box, in the order of its buttons.
enum QuitChoice {
    QUIT_SAVING = 0,         // save, then end (the default: Enter)
    QUIT_WITHOUT_SAVING = 1, // end, the progress since the last save given up
    QUIT_BACK_TO_GAME = 2,   // nothing happens (Escape, or closing the box)
};

// Whether the program may end now. With nothing unsaved it may at once; otherwise
// the player is asked. A save that fails is told and keeps the game running.
bool player_confirms_quit();
