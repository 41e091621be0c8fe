// replay: plays a recorded game headless at full speed and says whether it still
// plays as it was recorded.
//
//   replay FILE [--game DIR] [--saves DIR] [--hex] [--expected F]
//               [--states-out F] [--states-in F]
//
// DIR is the game's data folder (default: the build's game/プログラム); its stage
// files and assets are copied into a temporary folder, and the player's files come
// from the replay. --saves writes the player's files as the game left them into a
// folder; --hex prints the written ones; --expected writes the results a fixture
// test checks (tests/replays/NAME.expected). Exit code 0 when the replay played as
// recorded, 1 when it did not, 2 when it could not be played.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/replay/replay_run.h"

namespace fs = std::filesystem;

int main(int argc, char **argv) {
    std::string replay_file, game = REPLAY_GAME_DATA_DIR, saves, expected;
    bool hex = false;
    ReplayRunOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a == "--game" && has_value)
            game = argv[++i];
        else if (a == "--saves" && has_value)
            saves = argv[++i];
        else if (a == "--expected" && has_value)
            expected = argv[++i];
        else if (a == "--states-out" && has_value)
            options.states_out = argv[++i];
        else if (a == "--states-in" && has_value)
            options.states_in = argv[++i];
        else if (a == "--hex")
            hex = true;
        else if (replay_file.empty() && a[0] != '-')
            replay_file = a;
        else {
            std::fprintf(stderr,
                         "usage: replay FILE [--game DIR] [--saves DIR] [--hex] [--expected F] "
                         "[--states-out F] [--states-in F]\n");
            return 2;
        }
    }
    if (replay_file.empty()) {
        std::fprintf(stderr, "usage: replay FILE [--game DIR] [--saves DIR] [--hex]\n");
        return 2;
    }
    fs::path folder = copy_game_folder(game);
    if (folder.empty()) {
        std::fprintf(stderr, "replay: cannot copy the game folder %s\n", game.c_str());
        return 2;
    }
    ReplayRun run = run_replay(replay_file, folder, options);
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::fputs(describe_run(run).c_str(), stdout);
    if (!run.started) return 2;
    if (!expected.empty()) std::ofstream(expected) << expected_text(run);
    for (const ReplayReport::File &f : run.report.files) {
        if (hex && f.written)
            std::printf("%s bytes: %s\n", f.name.c_str(), hex_bytes(f.bytes).c_str());
        if (!saves.empty() && f.present) {
            fs::create_directories(saves, ec);
            std::string name = f.name.substr(f.name.find_last_of('\\') + 1);
            std::ofstream out(fs::path(saves) / name, std::ios::binary);
            out.write(reinterpret_cast<const char *>(f.bytes.data()),
                      std::streamsize(f.bytes.size()));
        }
    }
    return run.report.same() ? 0 : 1;
}
