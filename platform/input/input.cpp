// The game's input entry points: each asks the chosen input backend.
#include <cstring>

#include "platform/backends.h"

using kit::backends;

// The caller's buffer must hold 256 bytes, one per scan code; for a null one the answer is -1 and
// the backend is not asked.
int get_all_key_states(char *keys) {
    if (!keys) return -1;
    uint8_t state[256];
    backends().input->key_states(state);
    std::memcpy(keys, state, 256);
    return 0;
}

// A code outside 0..255 counts as not held.
int is_key_down(int scan_code) {
    if (scan_code < 0 || scan_code > 255) return 0;
    return backends().input->key_down(scan_code);
}

// Either pointer may be null when only one coordinate is wanted.
int get_mouse_position(int *x, int *y) {
    int mx = 0, my = 0;
    backends().input->mouse_position(mx, my);
    if (x) *x = mx;
    if (y) *y = my;
    return 0;
}

int get_mouse_buttons() {
    return backends().input->mouse_buttons();
}

int set_mouse_cursor_visible(int visible) {
    backends().input->show_cursor(visible != 0);
    return 0;
}
