// show_choice_box: a question with one button per answer, for the moments where a
// slip could cost the player something (quitting with unsaved progress, wiping
// the progress, clearing a painting). Asked of the chosen boxes backend: the system
// box, a test's queued answer, or a replay's recorded one.
#include "platform/backends.h"

namespace {

int in_range(int answer, int count, int default_choice) {
    return answer >= 0 && answer < count ? answer : default_choice;
}

} // namespace

int show_choice_box(const char *text, const char *caption, const char *const *choices, int count,
                    int default_choice) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (!choices || count <= 0) return 0;
    default_choice = in_range(default_choice, count, 0);
    int answer = kit::backends().boxes->choose(text, caption, choices, count, default_choice);
    return in_range(answer, count, default_choice);
}
