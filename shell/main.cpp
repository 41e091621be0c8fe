// ゾルテカ: the executable. The game itself takes no options; the command line
// only asks for a replay to be recorded or shown.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/replay.h"
#include "shell/autoplay.h"
#include "shell/game.h"

namespace {

// --record FILE: play as usual and write every pass into FILE.
// --replay FILE: show a recorded game in the window, at its own pace.
// --autoplay: a paddle player takes the stage runs (for recording scripted games).
// Answers false (after saying why) when the command line is not understood.
bool start_replay_from_options(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--autoplay") == 0) replay_set_input_override(autoplay_input);
        bool record = std::strcmp(argv[i], "--record") == 0;
        bool replay = std::strcmp(argv[i], "--replay") == 0;
        if (!record && !replay) continue;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zoruteka: %s needs a file\n", argv[i]);
            return false;
        }
        const char *file = argv[++i];
        std::string error;
        if (record && !replay_record(file)) {
            std::fprintf(stderr, "zoruteka: cannot record into %s\n", file);
            return false;
        }
        if (replay && !replay_play(file, error)) {
            std::fprintf(stderr, "zoruteka: %s: %s\n", file, error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (!start_replay_from_options(argc, argv)) return 2;
    int code = game_main();
    if (replay_report().ended && !replay_report().same()) {
        const ReplayReport &r = replay_report();
        std::fprintf(stderr, "zoruteka: the replay did not play as recorded");
        if (r.first_bad_pass >= 0)
            std::fprintf(stderr, " (state differs after pass %d)", r.first_bad_pass);
        std::fprintf(stderr, "\n");
        for (const std::string &n : r.notes)
            std::fprintf(stderr, "  %s\n", n.c_str());
    }
    return code;
}
