// artgen SCRIPT OUTPUT.png [--size WIDTH]
//
// Draws one of the game's pictures from its drawing script (see
// data/pictures/README.md for the language) and writes it as a PNG; with --size,
// drawn WIDTH pixels wide instead of the script's own size (the desktop icons).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "canvas.h"
#include "commands.h"
#include "script.h"

int main(int argc, char **argv) {
    int width = 0;
    if (argc == 5 && std::strcmp(argv[3], "--size") == 0) width = std::atoi(argv[4]);
    if ((argc != 3 && argc != 5) || (argc == 5 && (width < 1 || width > 4096))) {
        std::fprintf(stderr, "usage: artgen SCRIPT OUTPUT.png [--size WIDTH]\n");
        return 2;
    }
    try {
        Script script;
        script.load(argv[1]);
        Canvas canvas;
        canvas.set_output_width(width);
        script.run([&canvas](const std::string &name, const std::vector<Token> &args) {
            run_command(canvas, name, args);
        });
        canvas.save(argv[2]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
