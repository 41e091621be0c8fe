// Fuzzes reading the remembered display choice. The input is the file; whatever
// it holds, the choice read stays one the window can open.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
        "/zoruteka-display-fuzz-" + std::to_string(getpid()) + ".conf";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    DisplayChoice choice;
    choice.scale = 3;
    choice.smooth = true;
    bool read = read_display_config(path, choice);
    if (choice.scale < DISPLAY_SCALE_MIN || choice.scale > DISPLAY_SCALE_MAX || !choice.smooth)
        std::abort();
    if (read && size == 0) std::abort(); // an empty file is not ours
    return 0;
}
