// show_choice_box: a question with one button per answer, for the moments where a
// slip could cost the player something (quitting with unsaved progress, wiping
// the progress, clearing a painting). Logged for the headless driver's tests, then
// asked of the chosen boxes backend: the system box, a test's queued answer, or a
// replay's recorded one.
#include <string>

#include "platform/backends.h"
#include "platform/headless/headless_state.h"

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
    answer = in_range(answer, count, default_choice);
    if (kit::log_enabled()) {
        LogEntry e;
        e.kind = LogKind::choice_box;
        e.text = std::string(caption) + "\n" + text;
        e.handle = answer;
        e.x = default_choice;
        for (int i = 0; i < count; ++i)
            e.choices.push_back(choices[i] ? choices[i] : "");
        kit::log_entry(std::move(e));
    }
    return answer;
}
