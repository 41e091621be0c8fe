// ゾルテカ: the executable. The command line holds only options (zoruteka --help):
// how the picture meets the player's screen, recording and showing replays, and
// nothing of the game's rules.
#include <cstdio>
#include <string>

#include "platform/display.h"
#include "platform/replay.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "shell/options.h"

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
    // The remembered window size and full screen first; the command line over them.
    DisplayChoice remembered;
    read_display_config(display_config_path(), remembered);
    set_display_choice(remembered);
    int exit_code = 0;
    if (!read_options(argc, argv, game_options, game_option_count, &exit_code, stdout, stderr))
        return exit_code;
    if (display_scale_asked()) write_display_config(display_config_path(), display_choice());
    missing_assets_told_on = stderr; // the player hears of missing assets at start-up
    int code = game_main();
    tell_replay_result();
    return code;
}
