// The headless boxes backend: a box is answered at once (the log keeps it
// for the test that asks); a choice box takes the next answer the test
// queued (headless_queue_choices), or its default when none is left.
#include "platform/headless/driver.h"

namespace kit {

namespace {

struct HeadlessBoxes : BoxBackend {
    void show(const char *, const char *, int) override {}
    int choose(const char *, const char *, const char *const *, int, int default_choice) override {
        if (driver.choice_answers.empty()) return default_choice;
        int answer = driver.choice_answers.front();
        driver.choice_answers.pop_front();
        return answer;
    }
};

HeadlessBoxes boxes;

} // namespace

BoxBackend &headless_boxes() {
    return boxes;
}

} // namespace kit
