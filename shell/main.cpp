// ゾルテカ: the executable. The command line holds only options (zoruteka --help):
// how the picture meets the player's screen, and nothing of the game's rules.
#include <cstdio>

#include "platform/display.h"
#include "shell/game.h"
#include "shell/options.h"

int main(int argc, char **argv) {
    // The remembered window size and full screen first; the command line over them.
    DisplayChoice remembered;
    read_display_config(display_config_path(), remembered);
    set_display_choice(remembered);
    int exit_code = 0;
    if (!read_options(argc, argv, game_options, game_option_count, &exit_code, stdout, stderr))
        return exit_code;
    if (display_scale_asked()) write_display_config(display_config_path(), display_choice());
    return game_main();
}
