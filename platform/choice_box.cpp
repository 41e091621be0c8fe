// Choice boxes: a question with one button per answer, for the moments where a
// slip could cost the player something (quitting with unsaved progress, wiping
// the progress, clearing a painting). Headless runs take the answers a test
// queued; replays write the answer down and give it back.
#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace kit {

namespace {

std::deque<int> queued_answers;

int in_range(int answer, int count, int default_choice) {
    return answer >= 0 && answer < count ? answer : default_choice;
}

// The system box: Enter takes the default, Escape and the window's close the last.
int ask_with_sdl_box(const char *text, const char *caption, const char *const *choices, int count,
                     int default_choice) {
    std::vector<SDL_MessageBoxButtonData> buttons(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Uint32 flags = 0;
        if (i == default_choice) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[size_t(i)] = SDL_MessageBoxButtonData{flags, i, choices[i] ? choices[i] : ""};
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = caption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons.data();
    int pressed = -1;
    sdl_message_box_opens();
    BoxLocale saved = utf8_locale_for_box();
    int shown = SDL_ShowMessageBox(&box, &pressed);
    restore_locale_after_box(saved);
    sdl_message_box_closed();
    if (shown != 0) return default_choice; // no display can show it
    return pressed < 0 ? count - 1 : in_range(pressed, count, default_choice);
}

} // namespace

void reset_choice_answers() {
    queued_answers.clear();
}

} // namespace kit

using namespace kit;

void headless_queue_choices(std::vector<int> answers) {
    queued_answers.insert(queued_answers.end(), answers.begin(), answers.end());
}

int show_choice_box(const char *text, const char *caption, const char *const *choices, int count,
                    int default_choice) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (!choices || count <= 0) return 0;
    default_choice = in_range(default_choice, count, 0);
    int answer = default_choice;
    if (!replay_choice_answer(caption, text, answer)) {
        if (headless()) {
            if (!queued_answers.empty()) {
                answer = queued_answers.front();
                queued_answers.pop_front();
            }
        } else {
            answer = ask_with_sdl_box(text, caption, choices, count, default_choice);
        }
        replay_choice_taken(caption, text, answer);
    }
    answer = in_range(answer, count, default_choice);
    if (log_enabled()) {
        LogEntry e;
        e.kind = LogKind::choice_box;
        e.text = std::string(caption) + "\n" + text;
        e.handle = answer;
        e.x = default_choice;
        for (int i = 0; i < count; ++i)
            e.choices.push_back(choices[i] ? choices[i] : "");
        log_entry(std::move(e));
    }
    return answer;
}
