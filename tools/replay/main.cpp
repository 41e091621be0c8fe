// replay: plays a recorded game headless at full speed and says whether it still
// plays as it was recorded.
//
//   replay --dump FILE       every recorded answer, pass by pass
//   replay FILE [--game DIR] [--saves DIR] [--hex] [--expected F]
//               [--states-out F] [--states-in F]
//
// DIR is the game folder or its data folder (default: the build's game/プログラム);
// its stage files and assets are copied into a temporary folder, and the player's files come
// from the replay. --saves writes the player's files as the game left them into a
// folder; --hex prints the written ones; --expected writes the results a fixture
// test checks (tests/replays/NAME.expected). Exit code 0 when the replay played as
// recorded, 1 when it did not, 2 when it could not be played.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/replay/replay_format.h"
#include "platform/safe_write.h"
#include "tools/replay/replay_run.h"

namespace fs = std::filesystem;

namespace {

const char *const kind_names[replay::KIND_COUNT] = {
    "keys",   "mouse", "clock", "is_key_down", "buttons",    "is_sound_playing",
    "closed", "box",   "load",  "file read",   "file write", "choice box"};

// --dump: every recorded answer, pass by pass (passes with none are left out).
int dump(const std::string &path) {
    replay::ReplayFile f;
    std::string error;
    if (!replay::read_replay_file(path, f, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 2;
    }
    std::printf("driver %s, %d passes, random state %016llx\n",
                f.driver == replay::DRIVER_SDL ? "SDL" : "headless", f.pass_count - 1,
                (unsigned long long)f.random_state);
    for (const replay::StartFile &s : f.start_files)
        std::printf("start file %s: %s\n", s.name.c_str(),
                    s.present ? (std::to_string(s.bytes.size()) + " bytes").c_str() : "absent");
    replay::PassReader reader(f);
    replay::PassAnswers pass;
    for (int n = 0; reader.read(pass); ++n) {
        if (pass.empty()) continue;
        std::printf("pass %d:", n);
        for (int k = 0; k < replay::KIND_COUNT; ++k)
            for (const replay::Answer &a : pass.kinds[k]) {
                std::printf(" %s#%d=", kind_names[k], a.call);
                if (k == replay::KEYS)
                    for (size_t i = 0; i + 1 < a.list.size(); i += 2)
                        std::printf("%s%d:%d", i ? "," : "", a.list[i], a.list[i + 1]);
                else if (k == replay::MOUSE)
                    std::printf("%lld,%lld", (long long)a.value, (long long)a.value2);
                else if (k == replay::FILE_READ || k == replay::FILE_WRITE)
                    std::printf("%s:%lld:%lld", a.name.c_str(), (long long)a.value,
                                (long long)a.value2);
                else
                    std::printf("%lld", (long long)a.value);
            }
        std::printf("\n");
    }
    for (const replay::Checkpoint &c : f.checkpoints)
        std::printf("checkpoint after pass %d: %016llx\n", c.pass, (unsigned long long)c.hash);
    std::printf("end after pass %d: %016llx\n", f.end.pass, (unsigned long long)f.end.hash);
    if (f.cut)
        std::printf("cut short (its game was killed): ended from outside in its last pass\n");
    return reader.damaged() ? 1 : 0;
}

// The temporary game folder of this run, removed on every way out: the end, an
// error, and the signals that end a run from outside.
char temporary_folder[4096];

void remove_temporary_folder() {
    if (!temporary_folder[0]) return;
    std::error_code ec;
    fs::remove_all(temporary_folder, ec);
    temporary_folder[0] = '\0';
}

void on_ending_signal(int signal) {
    remove_temporary_folder();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int run_tool(int argc, char **argv);

} // namespace

int main(int argc, char **argv) {
    try {
        return run_tool(argc, argv);
    } catch (const std::exception &e) {
        remove_temporary_folder();
        std::fprintf(stderr, "replay: %s\n", e.what());
        return 2;
    }
}

namespace {

int run_tool(int argc, char **argv) {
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
        else if (a == "--dump" && has_value)
            return dump(argv[++i]);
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
    remove_stale_game_folders();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT})
        std::signal(signal, on_ending_signal);
    fs::path folder = copy_game_folder(game);
    if (folder.empty()) {
        std::fprintf(stderr, "replay: cannot copy the game folder %s\n", game.c_str());
        return 2;
    }
    std::snprintf(temporary_folder, sizeof temporary_folder, "%s", folder.c_str());
    std::atexit(remove_temporary_folder);
    ReplayRun run = run_replay(replay_file, folder, options);
    remove_temporary_folder();
    std::error_code ec;
    std::fputs(describe_run(run).c_str(), stdout);
    if (!run.started) return 2;
    if (!run.states_error.empty()) {
        std::fprintf(stderr, "replay: %s\n", run.states_error.c_str());
        return 2;
    }
    if (!expected.empty()) {
        std::string text = expected_text(run);
        if (!write_file_safely(expected, text.data(), text.size(), false))
            std::fprintf(stderr, "replay: cannot write %s\n", expected.c_str());
    }
    for (const ReplayReport::File &f : run.report.files) {
        if (hex && f.written)
            std::printf("%s bytes: %s\n", f.name.c_str(), hex_bytes(f.bytes).c_str());
        if (!saves.empty() && f.present) {
            fs::create_directories(saves, ec);
            std::string error;
            if (!write_player_file(saves, f, error))
                std::fprintf(stderr, "replay: %s\n", error.c_str());
        }
    }
    return run.report.same() ? 0 : 1;
}

} // namespace
