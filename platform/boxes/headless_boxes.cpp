// The headless boxes backend: a box is answered at once (show_message_box has
// logged it for the test that asks).
#include "platform/backends.h"

namespace kit {

namespace {

struct HeadlessBoxes : BoxBackend {
    void show(const char *, const char *, int) override {}
};

HeadlessBoxes boxes;

} // namespace

BoxBackend &headless_boxes() {
    return boxes;
}

} // namespace kit
