// The remembered language: a short text file in the player's configuration folder,
// beside display.conf, read at start and written when the player chooses.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/display.h"
#include "platform/language.h"
#include "platform/safe_write.h"

namespace {

constexpr const char *first_line = "# ゾルテカ language";

} // namespace

std::string language_config_path() {
    // The same folder as the display settings and the options.
    std::string display = display_config_path();
    if (display.empty()) return "";
    return (std::filesystem::path(display).parent_path() / "language.conf").string();
}

int read_language_config(const std::string &path) {
    if (path.empty()) return -1;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return -1;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_regular_file(path, 4096, bytes, why)) {
        std::fprintf(stderr, tr("zoruteka: ignoring %s (%s)\n"), path.c_str(), why.c_str());
        return -1;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int language = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, code, extra;
        int l = -1;
        if (words >> key >> code && !(words >> extra) && key == "language")
            l = game_language_by_code(code);
        if (l >= 0) {
            language = l;
        } else {
            std::fprintf(stderr, tr("zoruteka: %s: ignoring the line '%s'\n"), path.c_str(),
                         line.c_str());
        }
    }
    return language;
}

bool write_language_config(const std::string &path, int language) {
    if (path.empty() || language < 0 || language >= game_language_count()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string text =
        std::string(first_line) + "\nlanguage " + game_language_code(language) + "\n";
    // Not durable: a lost choice costs the player nothing.
    return write_file_safely(path, text.data(), text.size(), false);
}

bool remember_game_language(int language) {
    return write_language_config(language_config_path(), language);
}
