// Leaving the program with Escape or the window's close button.
#pragma once

// The answers of the quit box, in the order of its buttons.
enum QuitChoice {
    QUIT_SAVING = 0,         // save, then end (the default: Enter)
    QUIT_WITHOUT_SAVING = 1, // end, the work since the last save given up
    QUIT_BACK_TO_GAME = 2,   // nothing happens (Escape, or closing the box)
};

// Whether the program may end now. With nothing unsaved it may at once; otherwise
// the player is asked, first about a painting in the editor that su01.pack does
// not hold, then about the progress. A save that fails asks again, with leaving
// without saving as the new default.
bool player_confirms_quit();
