// The headless video backends: no window. The back buffer is the picture, read by
// tests through headless_back_buffer; pictures decode at once unless a test asks
// for the worker. The null video, for automated play and replays where no one
// looks at the picture, draws nothing at all and answers as the drawing would
// (-1 for an unknown picture or a missing text, else 0).
#include "platform/headless/driver.h"
#include "platform/video/video.h"

namespace kit {

namespace {

struct HeadlessVideo : VideoBackend {
    int open() override { return 0; }
    void close() override {}
    void set_title(const char *) override {}
    void present() override {}
    bool decodes_in_background() override { return driver.background_decoding; }
};

// The blending is still set, so that drawing switched on again draws as before.
struct NullVideo : HeadlessVideo {
    int clear() override { return 0; }
    int draw_image(int, int, ImageHandle image, int) override { return use_image(image) ? 0 : -1; }
    int draw_box(int, int, int, int, ColorValue, int) override { return 0; }
    int draw_text(int, int, const char *text, ColorValue) override { return text ? 0 : -1; }
    int draw_formatted_text(int, int, ColorValue, const char *, va_list) override { return 0; }
};

HeadlessVideo video;
NullVideo null;

} // namespace

VideoBackend &headless_video() {
    return video;
}

VideoBackend &null_video() {
    return null;
}

} // namespace kit
