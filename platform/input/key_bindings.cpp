// The player's key bindings: which key answers for each of the four keys the game
// lets the player choose (the two fire keys and the two moves).
#include "platform/input/key_bindings.h"

#include "platform/platform.h"

namespace kit {

namespace {

constexpr int game_keys[] = {KEY_Z, KEY_X, KEY_LEFT, KEY_RIGHT};
constexpr int bindable = sizeof game_keys / sizeof game_keys[0];
int bound_key[bindable] = {KEY_Z, KEY_X, KEY_LEFT, KEY_RIGHT};

int binding_index(int game_key) {
    for (int i = 0; i < bindable; ++i)
        if (game_keys[i] == game_key) return i;
    return -1;
}

} // namespace

void apply_key_bindings(uint8_t keys[256]) {
    // Read every bound key before writing any: two game keys may trade places.
    uint8_t state[bindable];
    bool any = false;
    for (int i = 0; i < bindable; ++i) {
        state[i] = keys[bound_key[i]];
        any = any || bound_key[i] != game_keys[i];
    }
    if (!any) return;
    for (int i = 0; i < bindable; ++i)
        keys[game_keys[i]] = state[i];
}

} // namespace kit

int set_key_binding(int game_key, int scan_code) {
    int i = kit::binding_index(game_key);
    if (i < 0 || scan_code <= 0 || scan_code > 255) return -1;
    kit::bound_key[i] = scan_code;
    return 0;
}

int key_binding(int game_key) {
    int i = kit::binding_index(game_key);
    return i < 0 ? game_key : kit::bound_key[i];
}
