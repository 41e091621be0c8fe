/*
 * Lets the game start from another folder by moving to the executable's folder when only that one
 * holds the data. find_game_folder gathers both paths, game_folder_beside decides, and
 * file_values_from makes file arguments absolute so they still mean what the player typed. If a
 * step fails, the current folder stays.
 */
#include "shell/game_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *DATA_FOLDER = "プログラム";

bool holds_data_folder(const std::string &folder) {
    struct stat st;
    std::string data = (folder.empty() ? std::string(".") : folder) + "/" + DATA_FOLDER;
    return stat(data.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folder_of(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    // A file directly under the root, such as "/game", has its slash at 0; substr would give an
    // empty string there.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string absolute_from(const std::string &here, const std::string &path) {
    if (path.empty() || path[0] == '/') return path;
    return (here == "/" ? "" : here) + "/" + path;
}

bool takes_file(const CommandOption &o) {
    return o.value_name && std::strcmp(o.value_name, "FILE") == 0;
}

} // namespace

// An empty answer means stay: the current folder wins whenever it holds the data.
std::string game_folder_beside(const std::string &here, const std::string &executable) {
    if (holds_data_folder(here)) return "";
    std::string beside = folder_of(executable);
    if (beside.empty() || beside == here || !holds_data_folder(beside)) return "";
    return beside;
}

void file_values_from(const std::string &here, std::vector<std::string> &args,
                      const CommandOption *options, int count) {
    for (size_t i = 1; i < args.size(); ++i) {
        for (int k = 0; k < count; ++k) {
            if (!takes_file(options[k])) continue;
            std::string name = options[k].name;
            if (args[i] == name && i + 1 < args.size()) {
                args[i + 1] = absolute_from(here, args[i + 1]);
                // Steps over the value, so it is not itself matched as an option name.
                ++i;
                break;
            }
            if (args[i].rfind(name + "=", 0) == 0) {
                args[i] = name + "=" + absolute_from(here, args[i].substr(name.size() + 1));
                break;
            }
        }
    }
}

void find_game_folder(std::vector<std::string> &args) {
    char here[4096], executable[4096];
    if (!getcwd(here, sizeof here)) return;
    // readlink writes no terminator, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (n <= 0) return;
    executable[n] = '\0';
    std::string folder = game_folder_beside(here, executable);
    if (folder.empty()) return;
    // Done before chdir: if that fails, the absolute paths still name the same files.
    file_values_from(here, args, game_options, game_option_count);
    if (chdir(folder.c_str()) != 0) return;
    std::fprintf(stderr, "zoruteka: no %s in the current folder; using the game folder %s\n",
                 DATA_FOLDER, folder.c_str());
}
