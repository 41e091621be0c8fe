// ゾルテカ: the executable. The game's rules take nothing from the command line;
// the options only say how its picture meets the player's screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "shell/game.h"

namespace {

void print_help() {
    std::printf("使い方: zoruteka [--scale N] [--smooth] [--help]\n"
                "  --scale N   a window N times 640x480 (1..6); remembered for the next start\n"
                "  --smooth    filtered scaling instead of sharp pixels\n"
                "  --help      this text\n"
                "F11 or Alt+Enter switches between the window and full screen (remembered).\n");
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

} // namespace

int main(int argc, char **argv) {
    int code = read_options(argc, argv);
    if (code >= 0) return code;
    return game_main();
}
