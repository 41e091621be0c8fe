// Writes the fuzzers' starting corpus with the packer's own code: archives of
// every version and key, and compressed blocks.
#include <cstdio>
#include <string>
#include <vector>

#include "assets/archive_writer.h"

namespace {

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::vector<uint8_t> text(const std::string &s) {
    return {s.begin(), s.end()};
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    const std::string archives = argv[1], blocks = argv[2];
    std::vector<uint8_t> repeating;
    for (int i = 0; i < 600; ++i)
        repeating.push_back(uint8_t("RIFF WAVE data "[i % 15]));
    std::vector<PackEntry> entries = {
        {"A.BIN", false, text("first member"), 0},
        {"haikei01.png", false, repeating, 0},
        {"sub", true, {}, 0},
        {"sub/深い/bgm.mid", false, text("MThd MTrk MTrk MTrk MTrk"), 0},
        {"empty", true, {}, 0},
    };
    int n = 0;
    for (uint16_t version : {0, 1, 2, 3}) {
        for (bool fallback : {false, true}) {
            PackOptions options;
            options.version = version;
            options.fallback_key = fallback;
            std::string error;
            write_file(archives + "/seed" + std::to_string(n++),
                       build_archive(entries, options, error));
        }
    }
    for (const PackEntry &e : entries) {
        if (e.directory) continue;
        std::vector<uint8_t> block = compress_block(e.bytes.data(), e.bytes.size());
        block.insert(block.begin(), 0); // mode: decompress
        write_file(blocks + "/seed" + std::to_string(n++), block);
        std::vector<uint8_t> round = e.bytes;
        round.insert(round.begin(), 1); // mode: round trip
        write_file(blocks + "/seed" + std::to_string(n++), round);
    }
    return 0;
}
