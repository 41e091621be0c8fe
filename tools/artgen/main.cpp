// artgen SCRIPT OUTPUT.png [--size WIDTH] [--po FILE.po [--face FAMILY]]
// artgen SCRIPT --texts
//
// Draws one of the game's pictures from its drawing script (see
// data/pictures/README.md for the language) and writes it as a PNG; with --size,
// drawn WIDTH pixels wide instead of the script's own size (the desktop icons).
// With --po, the picture of another language: every Japanese text is drawn in the
// catalogue's words (in FAMILY, "DejaVu Sans" unless named), and a text the
// catalogue lacks, or one that leaves its box, stops the build.
// With --texts, the picture is drawn but not written: each Japanese text it holds
// is printed on a line of its own ("SCRIPT<tab>TEXT"), for the catalogue template.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>

#include "canvas.h"
#include "catalogue.h"
#include "commands.h"
#include "script.h"

namespace {

struct Options {
    const char *script = nullptr, *output = nullptr, *po = nullptr;
    std::string face = "DejaVu Sans";
    int width = 0;
    bool texts = false;
};

bool read_options(int argc, char **argv, Options &o) {
    if (argc < 3) return false;
    o.script = argv[1];
    int i = 2;
    if (std::strcmp(argv[2], "--texts") == 0) {
        o.texts = true;
        return argc == 3;
    }
    o.output = argv[i++];
    for (; i < argc; ++i) {
        if (i + 1 >= argc) return false;
        const char *value = argv[++i];
        if (std::strcmp(argv[i - 1], "--size") == 0) {
            o.width = std::atoi(value);
            if (o.width < 1 || o.width > 4096) return false;
        } else if (std::strcmp(argv[i - 1], "--po") == 0) {
            o.po = value;
        } else if (std::strcmp(argv[i - 1], "--face") == 0) {
            o.face = value;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!read_options(argc, argv, o)) {
        std::fprintf(stderr, "usage: artgen SCRIPT OUTPUT.png [--size WIDTH] [--po FILE.po "
                             "[--face FAMILY]]\n       artgen SCRIPT --texts\n");
        return 2;
    }
    try {
        Script script;
        script.load(o.script);
        Canvas canvas;
        canvas.set_output_width(o.width);
        Catalogue catalogue;
        std::set<std::string> seen;
        if (o.po) {
            catalogue.load(o.po);
            canvas.set_translation(
                [&catalogue, &o](const std::string &japanese) {
                    const std::string *words = catalogue.find(japanese);
                    if (!words)
                        throw std::runtime_error("no translation of \"" + japanese + "\" in " +
                                                 o.po);
                    return *words;
                },
                o.face);
        } else if (o.texts) {
            canvas.set_translation(
                [&seen, &o](const std::string &japanese) {
                    if (seen.insert(japanese).second)
                        std::printf("%s\t%s\n", o.script, japanese.c_str());
                    return japanese;
                },
                "");
        }
        script.run([&canvas](const std::string &name, const std::vector<Token> &args) {
            run_command(canvas, name, args);
        });
        if (o.output) canvas.save(o.output);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
