// The headless boxes backend: a box is answered at once (show_message_box has
// logged it for the test that asks); a choice box takes the next answer the test
// queued (headless_queue_choices), or its default when none is left.
#include "platform/backends.h"
#include "platform/headless/headless_state.h"

namespace kit {

namespace {

struct HeadlessBoxes : BoxBackend {
    void show(const char *, const char *, int) override {}
    int choose(const char *, const char *, const char *const *, int, int default_choice) override {
        if (hs.choice_answers.empty()) return default_choice;
        int answer = hs.choice_answers.front();
        hs.choice_answers.pop_front();
        return answer;
    }
};

HeadlessBoxes boxes;

} // namespace

BoxBackend &headless_boxes() {
    return boxes;
}

} // namespace kit
