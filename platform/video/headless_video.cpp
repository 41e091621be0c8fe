// The headless video backend: no window. The back buffer is the picture, read by
// tests through headless_back_buffer; pictures decode at once unless a test asks
// for the worker.
#include "platform/backends.h"
#include "platform/video/picture_decode.h"

namespace kit {

namespace {

struct HeadlessVideo : VideoBackend {
    int open() override { return 0; }
    void close() override {}
    void set_title(const char *) override {}
    void present() override {}
    bool decodes_in_background() override { return headless_background_decoding(); }
};

HeadlessVideo video;

} // namespace

VideoBackend &headless_video() {
    return video;
}

} // namespace kit
