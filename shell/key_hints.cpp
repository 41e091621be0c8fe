#include "shell/key_hints.h"

#include <cstdio>
#include <cstring>

#include "platform/language.h"
#include "platform/platform.h"
#include "shell/options_screen.h"

namespace {

const char *const hint_words = N_("マウス または %s %s でパドルを動かし、%s か %s で玉を撃つ");

// The game font's width of a text: 8 pixels for a byte of ASCII, 16 for any other
// character (kana, kanji, arrows).
int text_width(const char *text) {
    int w = 0;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        if (*c < 0x80)
            w += 8;
        else if ((*c & 0xC0) != 0x80)
            w += 16;
    }
    return w;
}

bool usual_keys() {
    return key_binding(KEY_Z) == KEY_Z && key_binding(KEY_X) == KEY_X &&
           key_binding(KEY_LEFT) == KEY_LEFT && key_binding(KEY_RIGHT) == KEY_RIGHT;
}

} // namespace

void draw_bound_keys_hint(int y) {
    if (usual_keys()) return;
    char line[256];
    // The names are the screens' own (arrows as arrows); each is copied before the
    // next is asked for.
    char left[32], right[32], fire_left[32], fire_right[32];
    std::snprintf(left, sizeof left, "%s", key_name(key_binding(KEY_LEFT)));
    std::snprintf(right, sizeof right, "%s", key_name(key_binding(KEY_RIGHT)));
    std::snprintf(fire_left, sizeof fire_left, "%s", key_name(key_binding(KEY_Z)));
    std::snprintf(fire_right, sizeof fire_right, "%s", key_name(key_binding(KEY_X)));
    std::snprintf(line, sizeof line, tr(hint_words), left, right, fire_left, fire_right);
    draw_box(0, y - 3, 640, y + 17, make_color(6, 9, 24), 1);
    draw_text(320 - text_width(line) / 2, y, line, make_color(0x9f, 0xb4, 0xff));
}
