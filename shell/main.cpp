// ゾルテカ: the executable. The command line holds only options (zoruteka --help):
// how the picture meets the player's screen, recording and showing replays, and
// nothing of the game's rules.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/language.h"
#include "platform/replay.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "shell/game_folder.h"
#include "shell/options.h"
#include "shell/player_settings.h"

namespace {

// After a replay shown in the window: whether it still played as recorded.
void tell_replay_result() {
    const ReplayReport &r = replay_report();
    if (!r.ended || r.same()) return;
    std::fputs(tr("zoruteka: the replay did not play as recorded"), stderr);
    if (r.first_bad_pass >= 0)
        std::fprintf(stderr, tr(" (state differs after pass %d)"), r.first_bad_pass);
    std::fprintf(stderr, "\n");
    for (const std::string &n : r.notes)
        std::fprintf(stderr, "  %s\n", n.c_str());
}

} // namespace

int main(int argc, char **argv) {
    // The language first, so that the help and every line after it speak it: the
    // player's remembered choice, else the environment's; --language over both.
    int remembered_language = read_language_config(language_config_path());
    set_game_language(remembered_language >= 0 ? remembered_language : language_from_environment());
    // The player's remembered settings (window size and full screen, volumes,
    // keys); the command line over them.
    load_player_settings();
    // The data folder: started from elsewhere, the game moves beside its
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
    if (game_language_asked()) remember_game_language(game_language());
    missing_assets_told_on = stderr; // the player hears of missing assets at start-up
    int code = game_main();
    tell_replay_result();
    return code;
}
