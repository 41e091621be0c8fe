// Key hold counters: how many passes in a row each key has been down.
#include "shell/key_holds.h"
#include "platform/platform.h"

void update_key_holds(int *counters) {
    char keys[256] = {};
    get_all_key_states(keys);
    for (int code = 0; code < 256; ++code) {
        // Only a snapshot byte of exactly 1 counts as down.
        if (keys[code] == 1)
            ++counters[code];
        else
            counters[code] = 0;
    }
}
