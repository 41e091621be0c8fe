// A working folder of the fuzz target's own, in memory where the system has one,
// holding the game's "プログラム/protect" folders.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

inline std::string enter_scratch_game_folder(const char *name) {
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/" + name + "-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/プログラム").c_str(), 0700);
    mkdir((dir + "/プログラム/protect").c_str(), 0700);
    if (chdir(dir.c_str()) != 0) return "";
    return dir;
}
