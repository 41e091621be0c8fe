// ゾルテカ: the executable. The command line holds only options (zoruteka --help):
// how the picture meets the player's screen, recording and showing replays, and
// nothing of the game's rules.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/replay.h"
#include "shell/game.h"
#include "shell/game_folder.h"
#include "shell/options.h"
#include "shell/player_settings.h"

namespace {

// After a replay shown in the window: whether it still played as recorded.
void tell_replay_result() {
    const ReplayReport &r = replay_report();
    if (!r.ended || r.same()) return;
    std::fprintf(stderr, "zoruteka: the replay did not play as recorded");
    if (r.first_bad_pass >= 0)
        std::fprintf(stderr, " (state differs after pass %d)", r.first_bad_pass);
    std::fprintf(stderr, "\n");
    for (const std::string &n : r.notes)
        std::fprintf(stderr, "  %s\n", n.c_str());
}

} // namespace

int main(int argc, char **argv) {
    // The player's remembered settings first (window size and full screen, volumes,
    // keys); the command line over them.
    load_player_settings();
    // The data folder first: started from elsewhere, the game moves beside its
    // executable, and a relative FILE still names what the player typed.
    std::vector<std::string> args(argv, argv + argc);
    find_game_folder(args);
    std::vector<const char *> moved_argv;
    for (const std::string &a : args)
        moved_argv.push_back(a.c_str());
    int exit_code = 0;
    if (!read_options(argc, moved_argv.data(), game_options, game_option_count, &exit_code, stdout,
                      stderr))
        return exit_code;
    if (display_scale_asked()) write_display_config(display_config_path(), display_choice());
    int code = game_main();
    tell_replay_result();
    return code;
}
