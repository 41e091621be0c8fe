// The remembered display choice: two lines of text in the user's configuration
// folder, read at start and written whenever the player changes the choice.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/display.h"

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
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_regular_file(status)) return ignore_file(path, "not a file");
    if (std::filesystem::file_size(path, error) > 4096) return ignore_file(path, "too long");
    std::ifstream in(path);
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
        if (key == "scale" && value >= DISPLAY_SCALE_MIN && value <= DISPLAY_SCALE_MAX) {
            read.scale = int(value);
            has_scale = true;
        } else if (key == "fullscreen" && (value == 0 || value == 1)) {
            read.fullscreen = value == 1;
            has_fullscreen = true;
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
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << first_line << "\nscale " << choice.scale << "\nfullscreen "
            << (choice.fullscreen ? 1 : 0) << "\n";
        if (!out.flush()) return false;
    }
    std::filesystem::rename(temporary, path, error);
    return !error;
}
