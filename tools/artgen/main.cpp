// artgen SCRIPT OUTPUT.png
//
// Draws one of the game's pictures from its drawing script (see
// data/pictures/README.md for the language) and writes it as a PNG.
#include <cstdio>
#include <exception>

#include "canvas.h"
#include "commands.h"
#include "script.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artgen SCRIPT OUTPUT.png\n");
        return 2;
    }
    try {
        Script script;
        script.load(argv[1]);
        Canvas canvas;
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
