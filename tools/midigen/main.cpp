// midigen: makes one of the game's music files from its score.
//   midigen SCORE.txt OUT.mid [--report]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/midigen/score.h"
#include "tools/midigen/smf.h"

// Parses the score completely before opening the output, so a faulty score leaves an existing file
// as it was. Returns 2 for wrong arguments and 1 when reading, parsing or writing fails.
int main(int argc, char **argv) {
    bool report = argc == 4 && std::strcmp(argv[3], "--report") == 0;
    if (argc != 3 && !report) {
        std::fprintf(stderr, "usage: midigen SCORE.txt OUT.mid [--report]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "midigen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    midigen::Song song;
    std::string error;
    if (!midigen::parse_score(text.str(), song, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes = midigen::smf_bytes(song);
    // Binary mode matters: on Windows, text mode would add a byte before each 0x0A in the MIDI
    // data.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // This catches a failed open too, because writing to such a stream leaves it failed.
    if (!out) {
        std::fprintf(stderr, "midigen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (report) {
        std::printf("%s: %d bars, %.1f s\n", song.title.c_str(), song.bars, song.seconds());
        // Channel and program are stored from 0 and shown from 1, as in the score.
        for (const midigen::Track &t : song.tracks)
            std::printf("  %-12s channel %2d program %3d: %zu notes\n", t.name.c_str(),
                        t.channel + 1, t.program + 1, t.notes.size());
    }
    return 0;
}
