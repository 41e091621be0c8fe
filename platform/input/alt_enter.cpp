// Alt+Enter belongs to the window (full screen on and off), not to the game. The
// player lets go of the two keys in any order, most often Alt first; an Enter
// still held then must not turn into a fresh press (on the settings screen that
// would choose the item under the cursor). So an Enter that went down while Alt
// was held stays hidden from every key snapshot until it comes up.
#include "platform/input/alt_enter.h"

#include "platform/platform.h"

namespace kit {

namespace {

constexpr int left_alt = 0x38;
constexpr int right_alt = 0xB8;

struct EnterWatch {
    bool hidden = false; // went down with Alt: the window's, until released
    bool shown = false;  // went down without Alt: the game's, Alt or not
};

EnterWatch enter;

} // namespace

void hide_alt_enter(uint8_t keys[256]) {
    if (!keys[KEY_ENTER]) {
        enter = EnterWatch{};
        return;
    }
    bool alt = keys[left_alt] || keys[right_alt];
    if (!enter.shown && alt) enter.hidden = true;
    if (enter.hidden)
        keys[KEY_ENTER] = 0;
    else
        enter.shown = true;
}

void alt_enter_went_down() {
    enter.hidden = true;
    enter.shown = false;
}

void enter_came_up() {
    enter = EnterWatch{};
}

void reset_alt_enter() {
    enter = EnterWatch{};
}

} // namespace kit
