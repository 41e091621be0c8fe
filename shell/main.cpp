// ゾルテカ: the executable. The command line holds only options (zoruteka --help).
#include <cstdio>

#include "shell/game.h"
#include "shell/options.h"

int main(int argc, char **argv) {
    int exit_code = 0;
    if (!read_options(argc, argv, game_options, game_option_count, &exit_code, stdout, stderr))
        return exit_code;
    return game_main();
}
