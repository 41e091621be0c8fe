// ゾルテカ: the executable. The game's rules take nothing from the command line;
// the options only say how its picture meets the player's screen, and whether a
// game is recorded or a recorded one shown.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "platform/replay.h"
#include "shell/autoplay.h"
#include "shell/game.h"

namespace {

void print_help() {
    std::printf("使い方: zoruteka [--scale N] [--smooth] [--record FILE | --replay FILE] [--help]\n"
                "  --scale N       a window N times 640x480 (1..6); remembered for the next start\n"
                "  --smooth        filtered scaling instead of sharp pixels\n"
                "  --record FILE   play as usual and record the game into FILE\n"
                "  --replay FILE   show a recorded game (the save file is not touched)\n"
                "  --help          this text\n"
                "F11 or Alt+Enter switches between the window and full screen (remembered).\n");
}

// --record FILE, --replay FILE, and the hidden --autoplay (a paddle player takes
// the stage runs, for recording scripted games). Answers -1 to go on, or the exit code.
int replay_option(const char *arg, const char *file) {
    std::string error;
    if (!std::strcmp(arg, "--record") && !replay_record(file)) {
        std::fprintf(stderr, "zoruteka: cannot record into %s\n", file);
        return 2;
    }
    if (!std::strcmp(arg, "--replay") && !replay_play(file, error)) {
        std::fprintf(stderr, "zoruteka: %s: %s\n", file, error.c_str());
        return 2;
    }
    return -1;
}

// Reads the remembered display choice, then the options over it. Answers -1 to go
// on, or the exit code.
int read_options(int argc, char **argv) {
    DisplayChoice choice;
    std::string config = display_config_path();
    read_display_config(config, choice);
    bool scale_given = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            print_help();
            return 0;
        } else if (!std::strcmp(arg, "--smooth")) {
            choice.smooth = true;
        } else if (!std::strcmp(arg, "--scale") && i + 1 < argc) {
            char *end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < DISPLAY_SCALE_MIN || n > DISPLAY_SCALE_MAX) {
                std::fprintf(stderr, "zoruteka: --scale takes a whole number from 1 to 6\n");
                return 2;
            }
            choice.scale = int(n);
            choice.fullscreen = false;
            scale_given = true;
        } else if ((!std::strcmp(arg, "--record") || !std::strcmp(arg, "--replay")) &&
                   i + 1 < argc) {
            int code = replay_option(arg, argv[++i]);
            if (code >= 0) return code;
        } else if (!std::strcmp(arg, "--autoplay")) {
            replay_set_input_override(autoplay_input);
        } else {
            std::fprintf(stderr, "zoruteka: unknown option %s\n", arg);
            print_help();
            return 2;
        }
    }
    set_display_choice(choice);
    if (scale_given) write_display_config(config, choice);
    return -1;
}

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
    int code = read_options(argc, argv);
    if (code >= 0) return code;
    code = game_main();
    tell_replay_result();
    return code;
}
