// The headless input backend: the keys, mouse and buttons the script set for the
// pass, as given (a test may hand the game odd key bytes), but for an Enter that
// went down with Alt, which is the window's (input/alt_enter.cpp), and read through
// the player's key bindings (input/key_bindings.cpp).
#include <cstring>

#include "platform/headless/driver.h"
#include "platform/input/alt_enter.h"
#include "platform/input/key_bindings.h"

namespace kit {

namespace {

struct HeadlessInput : InputBackend {
    void key_states(uint8_t keys[256]) override {
        std::memcpy(keys, driver.input.keys, 256);
        hide_alt_enter(keys);
        apply_key_bindings(keys);
    }
    int key_down(int scan_code) override {
        uint8_t keys[256];
        key_states(keys);
        return keys[scan_code] ? 1 : 0;
    }
    void mouse_position(int &x, int &y) override {
        x = driver.input.mouse_x;
        y = driver.input.mouse_y;
    }
    int mouse_buttons() override { return driver.input.mouse_buttons; }
    void show_cursor(bool visible) override { driver.cursor_visible = visible; }
};

HeadlessInput input;

} // namespace

InputBackend &headless_input() {
    return input;
}

} // namespace kit
