/*
 * Plays a recorded replay through game_main in a throwaway copy of the game folder and turns the
 * outcome into text. copy_game_folder makes the copy, run_replay enters it, resets the game,
 * attaches the replay and plays it, and describe_run and expected_text format the ReplayRun that
 * comes back. The working folder, game state and checkpoint observer belong to the whole process,
 * so runs must follow one another; run_replay restores the folder and clears the observer at its
 * end. The process id in a copy's name lets remove_stale_game_folders tell leftovers from copies
 * still in use.
 */
#include "tools/replay/replay_run.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <type_traits>

#include "platform/headless.h"
#include "platform/safe_write.h"
#include "shell/game.h"

namespace fs = std::filesystem;

namespace {

// A states file is bare pass numbers and struct bytes with no header, so it can only be compared
// by a build with the same GameStateCopy layout. A std::string member, for example, would stop the
// build here.
static_assert(std::is_trivially_copyable_v<GameStateCopy>, "state copies are written raw");

// Keeps the state copies of one run, or compares against another run's.
struct StateFiles {
    std::ofstream out;
    std::ifstream in;
    std::string first_difference;
    GameStateCopy now{}, then{};

    void at_checkpoint(int pass) {
        copy_game_state(now);
        if (out.is_open()) {
            out.write(reinterpret_cast<const char *>(&pass), sizeof pass);
            out.write(reinterpret_cast<const char *>(&now), sizeof now);
        }
        // Writing goes on for the whole run, but comparing stops at the first difference, since
        // later ones may only follow from it.
        if (!in.is_open() || !first_difference.empty()) return;
        int their_pass = -1;
        // Reads forward only, keeping its place between checkpoints. With records for passes 10,
        // 20 and 30 and a checkpoint at 20, record 10 is skipped, 20 is compared, and the next
        // call starts at 30. A file that ends early just ends the comparing.
        while (in.read(reinterpret_cast<char *>(&their_pass), sizeof their_pass) &&
               in.read(reinterpret_cast<char *>(&then), sizeof then)) {
            if (their_pass < pass) continue;
            if (their_pass == pass) {
                std::string d = first_state_difference(then, now);
                if (!d.empty()) first_difference = "pass " + std::to_string(pass) + ": " + d;
            }
            return;
        }
    }
};

} // namespace

ReplayRun run_replay(const std::string &replay_path, const fs::path &folder,
                     const ReplayRunOptions &options) {
    ReplayRun run;
    fs::path previous = fs::current_path();
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec) {
        run.error = "cannot enter " + folder.string();
        return run;
    }
    reset_game_state();
    headless_enable();
    // Nobody looks at what a replay draws: without the log, memory stays the same
    // however long the game.
    headless_set_log_enabled(false);
    // The working folder has already changed, so a relative path is resolved against the caller's
    // folder; an absolute one replaces it in the join and stays as it is.
    std::string absolute = fs::absolute(previous / replay_path).string();
    if (!replay_play(absolute.c_str(), run.error)) {
        fs::current_path(previous, ec);
        return run;
    }
    auto *states = new StateFiles; // GameStateCopy is large for the stack
    // Only regular files: a pipe or a device here would block or never end.
    fs::path states_out = fs::absolute(previous / options.states_out);
    fs::path states_in = fs::absolute(previous / options.states_in);
    if (!options.states_out.empty()) {
        // A refused path leaves the stream closed, which the next check reports. The replay is
        // still played; only the states are missing.
        if (writable_as_file(states_out.string())) states->out.open(states_out, std::ios::binary);
        if (!states->out.is_open())
            run.states_error = "cannot write the states to " + options.states_out +
                               " (only a regular file is written)";
    }
    if (!options.states_in.empty()) {
        if (fs::is_regular_file(states_in, ec)) states->in.open(states_in, std::ios::binary);
        if (!states->in.is_open())
            run.states_error = "cannot read the states from " + options.states_in;
    }
    // The observer holds a bare pointer to states, so it has to be cleared before the delete
    // below.
    if (states->out.is_open() || states->in.is_open())
        replay_set_checkpoint_observer([states](int pass, bool) { states->at_checkpoint(pass); });
    run.started = true;
    run.exit_code = game_main();
    replay_set_checkpoint_observer(nullptr);
    run.report = replay_report();
    run.first_difference = states->first_difference;
    if (states->out.is_open()) {
        // Closing flushes what is still buffered, so a full disk may show only now; fail() also
        // keeps any earlier write error.
        states->out.close();
        if (states->out.fail())
            run.states_error = "could not write all the states to " + options.states_out;
    }
    delete states;
    replay_stop();
    fs::current_path(previous, ec);
    return run;
}

namespace {

// Shared by the code that names the folders and the code that recognises them; the dash and
// process id after it must keep their form in both.
constexpr const char *folder_prefix = "zoruteka-replay-";

// The run a temporary folder belongs to: "zoruteka-replay-<pid>-<random>".
int folder_owner(const std::string &name) {
    if (name.rfind(folder_prefix, 0) != 0) return 0;
    const char *digits = name.c_str() + std::strlen(folder_prefix);
    char *end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    // For "zoruteka-replay-123-45" this gives 123. Zero means not ours: no digits, no dash after
    // them, or a number outside the range. Zero and negative ids must not get through, because
    // kill takes them as process groups.
    return end != digits && *end == '-' && pid > 0 && pid < INT32_MAX ? int(pid) : 0;
}

bool run_alive(int pid) {
    // Signal 0 is not delivered, it only tests that the process exists. EPERM means it exists
    // under another user, so it counts as alive. An id since reused by another program also looks
    // alive, and the folder is then kept.
    return kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

int remove_stale_game_folders() {
    std::error_code ec;
    int removed = 0;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return 0;
    for (const fs::directory_entry &e : fs::directory_iterator(tmp, ec)) {
        std::string name = e.path().filename().string();
        int pid = folder_owner(name);
        // Only folders (never a link to one) of runs that are no longer alive.
        if (pid == 0 || run_alive(pid) || !e.is_directory(ec) || e.is_symlink(ec)) continue;
        // On an error remove_all returns the largest unsigned value, which is above 0, so ec must
        // be checked too.
        if (fs::remove_all(e.path(), ec) > 0 && !ec) ++removed;
    }
    return removed;
}

// The player may name the game folder (the one holding the executable and
// "プログラム") or the data folder itself: a folder with a "プログラム" inside and no
// first stage of its own is the game folder.
fs::path game_data_folder(const fs::path &given) {
    std::error_code ec;
    const fs::path inner = given / "プログラム";
    if (fs::is_directory(inner, ec) && !fs::exists(given / "su01.idb", ec)) return inner;
    return given;
}

// Returns the new folder, which the caller must delete, or an empty path when the copy could not
// be completed.
fs::path copy_game_folder(const fs::path &given) {
    const fs::path game_data = game_data_folder(given);
    std::random_device rd;
    fs::path dir =
        fs::temp_directory_path() / (std::string(folder_prefix) + std::to_string(getpid()) + "-" +
                                     std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    fs::create_directories(dir / "プログラム", ec);
    if (ec) return {};
    for (const fs::directory_entry &e : fs::directory_iterator(game_data, ec)) {
        std::string name = e.path().filename().string();
        // The player's files at the top of the data folder are left behind, so the copy starts
        // without them.
        if (name == "save.pack" || name == "su01.pack") continue;
        fs::copy(e.path(), dir / "プログラム" / name, fs::copy_options::recursive, ec);
        if (ec) break;
    }
    if (ec) {
        fs::remove_all(dir, ec);
        return {};
    }
    return dir;
}

bool write_player_file(const fs::path &saves, const ReplayReport::File &f, std::string &error) {
    // By the fixed names only, so nothing in a replay can name a place outside the folder.
    static const char *const player_files[] = {"save.pack", "su01.pack"};
    // The recorded name must match in full, backslash included: "プログラム\save.pack" goes to
    // save.pack in the saves folder, and other names end in the error below.
    for (const char *name : player_files)
        if (f.name == std::string("プログラム\\") + name) {
            fs::path to = saves / name;
            if (write_file_safely(to.string(), f.bytes.data(), f.bytes.size(), false)) return true;
            error = "cannot write " + to.string();
            return false;
        }
    error = "not writing " + f.name + ": not one of the player's files";
    return false;
}

std::string hex_bytes(const std::vector<uint8_t> &bytes) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two digits for each byte, so 7 and 255 give "07ff"; b has room for them and the closing
        // zero.
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        s += b;
    }
    return s;
}

std::string describe_run(const ReplayRun &run) {
    if (!run.started) return "replay not played: " + run.error + "\n";
    const ReplayReport &r = run.report;
    std::string s;
    char line[256];
    std::snprintf(line, sizeof line, "passes: %d (recorded %d)\n", r.played_passes,
                  r.recorded_passes);
    s += line;
    std::snprintf(line, sizeof line, "end hash: %016" PRIx64 " (recorded %016" PRIx64 ")\n",
                  r.played_end_hash, r.recorded_end_hash);
    s += line;
    std::snprintf(line, sizeof line, "exit code: %d\n", run.exit_code);
    s += line;
    if (r.cut)
        s += "the recording stops short (its game was killed): it ends there as told to end "
             "from outside\n";
    if (r.same()) {
        s += "result: same as recorded\n";
    } else {
        s += "result: DIFFERENT\n";
        // A negative pass means no differing checkpoint to name; the notes below are still
        // printed.
        if (r.first_bad_pass >= 0) {
            s += "first differing state: after pass " + std::to_string(r.first_bad_pass) + ", in:";
            for (const std::string &p : r.bad_parts)
                s += " " + p;
            s += "\n";
        }
        if (!run.first_difference.empty())
            s += "first differing field: " + run.first_difference + "\n";
        for (const std::string &n : r.notes)
            s += "  " + n + "\n";
    }
    if (r.asset_differences)
        s += "pictures or sounds loaded differently: " + std::to_string(r.asset_differences) +
             " (drawing only)\n";
    for (const ReplayReport::File &f : r.files) {
        s += f.name + ": " + (f.written ? "written" : "not written") + ", ";
        s += f.present ? std::to_string(f.bytes.size()) + " bytes\n" : "absent\n";
    }
    return s;
}

std::string expected_text(const ReplayRun &run) {
    const ReplayReport &r = run.report;
    char line[64];
    std::string s = "# tools/replay's results for the replay beside this file; record the replay\n"
                    "# again (tests/replays/record/) when a rule changes on purpose.\n";
    // The played results go in, not the recorded ones, so the fixture holds what this run really
    // did.
    std::snprintf(line, sizeof line, "end_hash %016" PRIx64 "\n", r.played_end_hash);
    s += line;
    s += "passes " + std::to_string(r.played_passes) + "\n";
    s += "exit_code " + std::to_string(run.exit_code) + "\n";
    for (const ReplayReport::File &f : r.files)
        s += f.written ? "written " + f.name + " " + hex_bytes(f.bytes) + "\n"
                       : "unwritten " + f.name + "\n";
    return s;
}
