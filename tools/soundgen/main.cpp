// soundgen: makes one of the game's sound effects from its recipe.
//   soundgen RECIPE.txt OUT.wav
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/soundgen/recipe.h"
#include "tools/soundgen/synth.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen RECIPE.txt OUT.wav\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    // An empty file leaves this text empty, and parse_recipe then refuses it for want of a length.
    text << in.rdbuf();
    soundgen::Recipe recipe;
    std::string error;
    if (!soundgen::parse_recipe(text.str(), recipe, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = soundgen::wav_bytes(soundgen::render(recipe), recipe.rate);
    // The output is opened only once the recipe has parsed, so a bad recipe leaves an earlier
    // OUT.wav untouched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open ends up here too, since writing to a stream that did not open leaves it in the
    // failed state.
    if (!out) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
