// The remembered display choice: two lines of text in the user's configuration
// folder, read at start and written whenever the player changes the choice.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/display.h"
#include "platform/safe_write.h"

std::string display_config_path() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') return "";
        base = std::filesystem::path(home) / ".config";
    }
    return (base / "zoruteka" / "display.conf").string();
}

namespace {

constexpr const char *first_line = "# ゾルテカ display settings";

bool ignore_file(const std::string &path, const char *why) {
    std::fprintf(stderr, "ゾルテカ: ignoring %s (%s)\n", path.c_str(), why);
    return false;
}

} // namespace

bool read_display_config(const std::string &path, DisplayChoice &choice) {
    if (path.empty()) return true;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(path, 4096, bytes, why)) return ignore_file(path, why.c_str());
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    if (!std::getline(in, line) || line != first_line) return ignore_file(path, "not ours");
    DisplayChoice read = choice;
    bool has_scale = false, has_fullscreen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, extra;
        long value = 0;
        if (!(words >> key >> value) || (words >> extra))
            return ignore_file(path, "unreadable line");
        // A setting given twice is as doubtful as an unknown one: which did the
        // player mean?
        if (key == "scale" && !has_scale && value >= DISPLAY_SCALE_MIN &&
            value <= DISPLAY_SCALE_MAX) {
            read.scale = int(value);
            has_scale = true;
        } else if (key == "fullscreen" && !has_fullscreen && (value == 0 || value == 1)) {
            read.fullscreen = value == 1;
            has_fullscreen = true;
        } else if ((key == "scale" && has_scale) || (key == "fullscreen" && has_fullscreen)) {
            return ignore_file(path, "setting given twice");
        } else {
            return ignore_file(path, "unknown setting");
        }
    }
    if (!has_scale || !has_fullscreen) return ignore_file(path, "incomplete");
    choice = read;
    return true;
}

bool write_display_config(const std::string &path, const DisplayChoice &choice) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string text = std::string(first_line) + "\nscale " + std::to_string(choice.scale) +
                       "\nfullscreen " + (choice.fullscreen ? "1" : "0") + "\n";
    // Not durable: a lost window size costs the player nothing; but it is said,
    // once a run, so a window size that is never remembered has its reason.
    if (write_file_safely(path, text.data(), text.size(), false)) return true;
    static bool said = false;
    if (!said)
        std::fprintf(stderr, "ゾルテカ: the window size cannot be remembered in %s\n",
                     path.c_str());
    said = true;
    return false;
}
