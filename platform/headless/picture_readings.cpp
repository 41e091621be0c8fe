// What tests and tools read of the picture: the back buffer, the pictures loaded
// and the text cache, and the switch of the drawing shortcuts.
#include "platform/headless.h"
#include "platform/video/blit.h"
#include "platform/video/video.h"

using namespace kit;

const uint32_t *headless_back_buffer() {
    finish_drawing();
    return back_buffer;
}

uint32_t headless_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_w || y >= screen_h) return 0;
    finish_drawing();
    return back_buffer[size_t(y) * screen_w + x];
}

std::string headless_image_path(ImageHandle image) {
    return image_path(image);
}

size_t headless_picture_bytes() {
    return picture_bytes();
}

int headless_pictures_made() {
    return pictures_made();
}

void headless_set_draw_shortcuts(bool on) {
    finish_drawing();
    draw_shortcuts = on;
}

int headless_text_renders() {
    return text_renders();
}
